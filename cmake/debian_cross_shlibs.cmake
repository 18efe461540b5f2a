# Run by cpack before a cross build's Debian package is made. Debian's cross
# libgcc (libgcc-s1-ARCH-cross) says in its shlibs file that a program
# linking libgcc_s needs that cross package itself, which only a build
# machine has; the target machine's own package is libgcc-s1. dpkg-shlibdeps
# reads debian/shlibs.local in the folder it runs in, the staging folder, and
# cpack removes that debian/ folder again before it packs.
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/debian/shlibs.local" "libgcc_s 1 libgcc-s1 (>= 3.0)\n")
