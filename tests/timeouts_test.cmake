# Every test of the build in BUILD has a time limit: a test without one that
# hangs holds the whole run for ctest's default of 10,000,000 s.
#   cmake -DCTEST=<ctest> -DBUILD=<build folder> -P timeouts_test.cmake
execute_process(COMMAND ${CTEST} --show-only=json-v1
  WORKING_DIRECTORY ${BUILD}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ctest cannot list the tests: ${errors}")
endif()

string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
  message(FATAL_ERROR "ctest lists no tests in ${BUILD}")
endif()
math(EXPR last "${count} - 1")
set(unlimited "")
foreach(i RANGE ${last})
  string(JSON name GET "${listing}" tests ${i} name)
  set(limit 0)
  string(JSON properties ERROR_VARIABLE no_properties GET "${listing}" tests ${i} properties)
  if(no_properties)
    set(property_count 0)
  else()
    string(JSON property_count LENGTH "${properties}")
  endif()
  if(property_count GREATER 0)
    math(EXPR last_property "${property_count} - 1")
    foreach(p RANGE ${last_property})
      string(JSON property GET "${properties}" ${p} name)
      if(property STREQUAL "TIMEOUT")
        string(JSON limit GET "${properties}" ${p} value)
      endif()
    endforeach()
  endif()
  if(NOT limit GREATER 0)
    list(APPEND unlimited ${name})
  endif()
endforeach()

if(unlimited)
  list(JOIN unlimited "\n  " names)
  message(FATAL_ERROR "tests with no time limit:\n  ${names}")
endif()
message(STATUS "all ${count} tests have a time limit")
