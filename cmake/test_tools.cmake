# The programs the tests run besides the command: valgrind for the memory
# check, strace for the injected faults, setfacl and getfacl for the access
# lists a replaced file keeps, setcap and getcap for its file capabilities,
# python3 to read WAVs back with its wave module, and the tools of the
# README's recipes, which the recipe tests run for real. A build with tests
# stops here when one is missing, naming the command that installs them all,
# rather than passing with fewer tests or failing one test at a time.
set(vornik_test_tools valgrind strace setfacl getfacl setcap getcap python3 sox soxi espeak-ng
    mandoc man gnuplot parallel rsync lintian dpkg-shlibdeps file gzip)
set(vornik_missing_tools "")
foreach(tool IN LISTS vornik_test_tools)
  string(TOUPPER "${tool}" variable)
  string(REPLACE "-" "_" variable "VORNIK_TOOL_${variable}")
  find_program(${variable} ${tool})
  if(NOT ${variable})
    list(APPEND vornik_missing_tools ${tool})
  endif()
endforeach()
if(vornik_missing_tools)
  list(JOIN vornik_missing_tools ", " missing)
  message(FATAL_ERROR "The tests need ${missing}, not installed here. On Debian, "
                      "scripts/install-packages build tests installs every tool they run; "
                      "the command alone builds with cmake --workflow --preset command.")
endif()
set(VALGRIND ${VORNIK_TOOL_VALGRIND} CACHE FILEPATH "valgrind, for the memory check" FORCE)
