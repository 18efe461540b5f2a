# The Debian package made by `cpack -G DEB` from the build folder: the files
# that `cmake --install` puts under /usr, the command stripped. They are laid
# out as Debian's policy asks, so that lintian accepts the package: the
# manual page and the changelog gzip'd, and the licence as a machine-readable
# copyright file in /usr/share/doc/vornik.
find_program(VORNIK_GZIP gzip REQUIRED)
set(doc_out ${PROJECT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${doc_out})
foreach(pair "docs/vornik.1|vornik.1.gz" "cmake/debian_changelog|changelog.gz")
  string(REPLACE "|" ";" pair ${pair})
  list(GET pair 0 in)
  list(GET pair 1 out)
  add_custom_command(OUTPUT ${doc_out}/${out}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${VORNIK_GZIP} -DIN=${PROJECT_SOURCE_DIR}/${in}
            -DOUT=${doc_out}/${out} -P ${CMAKE_CURRENT_LIST_DIR}/gzip_file.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${in} ${CMAKE_CURRENT_LIST_DIR}/gzip_file.cmake
    COMMENT "Compressing ${in}")
  list(APPEND gzipped ${doc_out}/${out})
endforeach()
add_custom_target(vornik_gzipped_docs ALL DEPENDS ${gzipped})

# The copyright file (Debian's copyright format 1.0) holds LICENSE word for
# word, each line indented and a blank one as " .". "Expat" is that format's
# name for the MIT licence.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
set(copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
string(APPEND copyright "Upstream-Name: vornik\n\n"
       "Files: *\nCopyright: 2026 the Vornik authors\nLicense: Expat\n")
foreach(line IN LISTS licence_lines)
  if(line STREQUAL "")
    string(APPEND copyright " .\n")
  else()
    string(APPEND copyright " ${line}\n")
  endif()
endforeach()
file(WRITE ${doc_out}/copyright.new "${copyright}")
file(COPY_FILE ${doc_out}/copyright.new ${doc_out}/copyright ONLY_IF_DIFFERENT)
file(REMOVE ${doc_out}/copyright.new)

# Three components, three Debian packages: the command (vornik), the shared
# library's runtime file (libvornik1) and what a program built on the
# library needs (libvornik-dev: the header, the link name, the static library
# and vornik.pc, installed by library/CMakeLists.txt). Each package has its
# own copyright and changelog, as Debian asks.
install(TARGETS vornik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT command)
install(FILES ${doc_out}/vornik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT command)
install(FILES ${doc_out}/copyright ${doc_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT command)
foreach(pair "library|libvornik1" "development|libvornik-dev")
  string(REPLACE "|" ";" pair ${pair})
  list(GET pair 0 component)
  list(GET pair 1 package)
  # Only in the packages: a plain install has the command's copy.
  install(FILES ${doc_out}/copyright ${doc_out}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component}
          EXCLUDE_FROM_ALL)
endforeach()
# Where bash-completion looks for a command's completion, by the command's name.
install(FILES ${PROJECT_SOURCE_DIR}/completion/vornik.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vornik
        COMPONENT command)

set(CPACK_PACKAGE_NAME vornik)
set(CPACK_PACKAGE_VENDOR "Vornik developers")
set(CPACK_PACKAGE_CONTACT "Vornik developers <vornik@example.org>")
# The command's synopsis. Not cpack's own summary, which it would put before
# every component's description: each package's description starts with its
# own.
set(command_summary "turns recorded speech into a harsh, metallic robot voice")
# Each line of the long description at most 79 characters, as dpkg shows it
# after its leading blank.
set(CPACK_PACKAGE_DESCRIPTION
    "vornik reads a speech sample, as WAV or raw signed 8-bit samples, moves\n"
    "every block of 4096 samples up in frequency by five transform bins, levels,\n"
    "fades and hard-clips it, and writes the result, as WAV or raw, framed by\n"
    "two optional bursts of click noise. The output is byte-exact across\n"
    "machines. sox converts other formats.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL command library development)
set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME vornik)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libvornik1)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvornik-dev)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# Each component's description, its first line the synopsis.
set(CPACK_DEBIAN_COMMAND_DESCRIPTION "${command_summary}\n${CPACK_PACKAGE_DESCRIPTION}")
string(CONCAT library_description
    "libvornik is the effect of the vornik command as a C library: an engine that\n"
    "the caller owns takes signed 8-bit samples in pieces of any size and gives\n"
    "back the command's own bytes for them, each block of 4096 samples as soon as\n"
    "it is whole. Engines share nothing that changes, so any number can run at\n"
    "once on threads of their own.")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "robot-voice effect as a C library (shared library)\n${library_description}")
string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "robot-voice effect as a C library (development files)\n${library_description}\n.\n"
    "This package holds the header vornik.h, the static library and vornik.pc\n"
    "for pkg-config.")
set(CPACK_DEBIAN_COMMAND_PACKAGE_SUGGESTS sox)
# The library's shlibs file gives its dependants their Depends on it; the
# development files need the library of their own version.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libvornik1 (= ${PROJECT_VERSION})")
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_ldconfig_trigger.cmake)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the libraries the stripped command links (dpkg-shlibdeps,
# Debian package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The control files with the modes dpkg-deb itself gives them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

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
