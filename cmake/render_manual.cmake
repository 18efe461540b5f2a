# cmake -DMANDOC=... -DPAGE=docs/vornik.1 -DOUT=vornik.txt [-DCRLF=ON] -P render_manual.cmake
#
# The manual page as plain ASCII text for systems without man: mandoc's
# ASCII output with its terminal emphasis (a character, a backspace, and the
# character again or an underscore before it) reduced to the plain character,
# so any editor or console shows it as it is; with CRLF, lines end as
# Windows' editors expect.
execute_process(COMMAND ${MANDOC} -T ascii ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mandoc could not render ${PAGE}")
endif()
string(ASCII 8 backspace)
string(REGEX REPLACE "[^${backspace}]${backspace}" "" text "${text}")
if(CRLF)
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE ${OUT} "${text}")
