# Read by ctest as it starts, before any test runs. ctest shows what a test
# that skips itself printed only when asked for all output (-V), so the reasons
# for skips that are known before the run are said here, once, in its output.
# Each test says the same in its own output (ctest -R NAME -V).
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  return()
endif()
if(uid STREQUAL "0")
  find_program(setpriv_program setpriv)
  if(NOT setpriv_program)
    message(NOTICE "Running as root with no setpriv: the fault tests' read-only cases skip, as "
                   "root may write into a read-only file or folder; .ci/run runs them as nobody.")
  endif()
else()
  message(NOTICE "Running as a user other than root: the loop-device case of the stream tests "
                 "skips, as setting up a loop device needs root, and so do the replacement "
                 "cases only root can set up (a file capability, another group, a file in /).")
endif()
