# The benchmark keeps Google Benchmark's own output flags: with
# --benchmark_format=json its standard output is one JSON document holding
# every benchmark, and the ratios go to standard error.
#   cmake -DBENCH=path/to/vornik-bench -P bench_output_test.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND ${BENCH} --benchmark_format=json --benchmark_min_time=0.001
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vornik-bench ended with ${status}: ${err}")
endif()

# CMake's reader stops at the end of the first document, so text after it
# is checked for apart.
string(STRIP "${out}" stripped)
string(JSON count ERROR_VARIABLE json_error LENGTH "${stripped}" benchmarks)
if(json_error OR NOT stripped MATCHES "^{.*}$" OR count EQUAL 0)
  message(FATAL_ERROR "standard output is not the JSON report alone (${json_error}):\n${out}")
endif()
set(names "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${stripped}" benchmarks ${i} name)
  list(APPEND names "${name}")
endforeach()
foreach(expected transform/vornik transform/fftw transform/kissfft block/vornik block/fftw
                 block/vornik_scalar)
  if(NOT expected IN_LIST names)
    message(FATAL_ERROR "the JSON report lacks ${expected}: ${names}")
  endif()
endforeach()

if(NOT err MATCHES "ratios of single real times:\n  transform/vornik +/ transform/fftw +=")
  message(FATAL_ERROR "the ratios are not on standard error:\n${err}")
endif()
