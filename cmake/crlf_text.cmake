# cmake -DIN=README.md -DOUT=build/README.md -P crlf_text.cmake
#
# A copy of a text file with CRLF line ends, as Windows' own editors and
# console commands expect them.
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
