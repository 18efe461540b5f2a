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
include(CPack)
