# WebAssembly for the page in web/, with Debian's emscripten (emcc on PATH).
#
# emcc runs parts of itself under node, with the JavaScript parsers Debian
# keeps in /usr/share/nodejs; a node that is not Debian's does not look there,
# so every compile and link is started with NODE_PATH pointing at them.
find_program(VORNIK_EMCC emcc REQUIRED)
get_filename_component(vornik_emcc_real "${VORNIK_EMCC}" REALPATH)
get_filename_component(vornik_emscripten_root "${vornik_emcc_real}" DIRECTORY)
include("${vornik_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
if(EXISTS /usr/share/nodejs)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
  set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
endif()
