# The Debian package made by `cpack -G DEB` from the build folder: the files
# that `cmake --install` puts under /usr, the command stripped.
set(CPACK_PACKAGE_NAME vornik)
set(CPACK_PACKAGE_VENDOR "Vornik developers")
set(CPACK_PACKAGE_CONTACT "Vornik developers <vornik@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "turns raw 8-bit speech samples into a harsh, metallic voice")
set(CPACK_PACKAGE_DESCRIPTION
    "vornik reads a raw signed 8-bit speech sample, moves every block of 4096 samples up in\n"
    "frequency by five transform bins, levels, fades and hard-clips it, and writes the result\n"
    "framed by two optional bursts of click noise. The output is byte-exact across machines.\n"
    "Convert from and to WAV with sox.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS sox)
# Depends comes from the libraries the stripped command links (dpkg-shlibdeps,
# Debian package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# dpkg names the build machine's architecture; a cross build's package is
# for the target's. dpkg-shlibdeps finds the target's libraries where
# Debian's cross packages keep them; their shlibs files name the target's
# own packages (libc6:arm64 (>= 2.36) for an arm64 build: dpkg and apt read
# it as libc6 of the package's architecture, with the cross library's
# version as the least one, since those packages carry no symbols files).
if(CMAKE_CROSSCOMPILING)
  list(GET CMAKE_FIND_ROOT_PATH 0 target_root)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${target_root}/lib)
  set(debian_architectures aarch64 arm64 i686 i386 s390x s390x x86_64 amd64)
  list(FIND debian_architectures ${CMAKE_SYSTEM_PROCESSOR} at)
  if(at LESS 0)
    message(FATAL_ERROR "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  math(EXPR at "${at} + 1")
  list(GET debian_architectures ${at} CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_cross_shlibs.cmake)
endif()
include(CPack)
