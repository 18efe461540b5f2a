# cmake -DGZIP=... -DIN=file -DOUT=file.gz -P gzip_file.cmake
#
# Compresses IN into OUT the way Debian wants its manual pages and changelogs:
# best compression, and no name or time stamp in the header, so the same
# input always gives the same bytes.
execute_process(COMMAND ${GZIP} -9 -n -c ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip could not compress ${IN}")
endif()
