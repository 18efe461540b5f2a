# GoogleTest for the tests. A native build takes the installed one
# (Debian: libgtest-dev); a cross build compiles GoogleTest's own source for
# the target (Debian: googletest, in /usr/src/googletest), since the
# installed libraries are the build machine's.
if(CMAKE_CROSSCOMPILING)
  set(VORNIK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
      "GoogleTest's source, compiled for the target in cross builds")
  if(NOT EXISTS ${VORNIK_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "A cross build compiles GoogleTest from source, and there is none in "
                        "${VORNIK_GOOGLETEST_SOURCE} (Debian: apt-get install googletest, or "
                        "set VORNIK_GOOGLETEST_SOURCE)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VORNIK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Built as it comes (it names itself GTest::gtest here too): its warnings
  # are not this project's to fix.
  target_compile_options(gtest PRIVATE -w)
else()
  find_package(GTest)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "The tests need GoogleTest, which is not installed. On Debian, "
                        "scripts/install-packages build tests installs it with every other "
                        "tool the tests run; the command alone builds with "
                        "cmake --workflow --preset command.")
  endif()
endif()
