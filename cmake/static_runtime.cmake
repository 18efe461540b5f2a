# The command carries the C++ runtime and libgcc inside it rather than loading
# them at start-up: for a short sample, finding, mapping and relocating
# libstdc++ is most of the run. It still links the C library (and libm, for
# the tables made at start) dynamically, as Debian expects of a packaged
# program. Only the command: the tests and the benchmark link libraries of
# their own that share the system's libstdc++. Not under the sanitizers,
# whose runtimes want the shared one.
#
# The runtime's one block set aside for exceptions is freed at exit by
# __gnu_cxx::__freeres when a memory checker asks for it; exported, valgrind
# finds it in the command as it would in the shared library, and reports no
# block left behind.
if(NOT MINGW AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND NOT VORNIK_SANITIZE AND NOT VORNIK_SANITIZE_THREAD AND NOT VORNIK_BUILD_FUZZ)
  target_link_options(vornik PRIVATE -static-libstdc++ -static-libgcc LINKER:--as-needed
                      LINKER:--export-dynamic-symbol=_ZN9__gnu_cxx9__freeresEv)
endif()
