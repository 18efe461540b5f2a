# The Windows package made by `cpack -G ZIP` from the build folder:
# vornik-<version>-win64.zip holds one folder with vornik.exe, README.md,
# LICENSE, the manual page as plain text (vornik.txt), since Windows has no
# man, and a note for Windows users (WINDOWS.txt). Every text file in it has
# CRLF line ends.
#
# The texts are made when the command is built, so the build folder holds
# what gets packed and packing is a plain copy.
install(TARGETS vornik RUNTIME DESTINATION .)

# A text file of the sources, copied with CRLF line ends and packed.
function(vornik_package_text source)
  get_filename_component(name ${source} NAME)
  set(copy ${PROJECT_BINARY_DIR}/package-text/${name})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${copy}
            -P ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake
    COMMENT "Copying ${name} with CRLF line ends")
  add_custom_target(vornik_package_${name} ALL DEPENDS ${copy})
  install(FILES ${copy} DESTINATION .)
endfunction()
vornik_package_text(${PROJECT_SOURCE_DIR}/README.md)
vornik_package_text(${PROJECT_SOURCE_DIR}/LICENSE)

configure_file(${PROJECT_SOURCE_DIR}/docs/windows.txt ${PROJECT_BINARY_DIR}/WINDOWS.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/WINDOWS.txt DESTINATION .)

# A build on Windows itself may have no mandoc: the command builds all the
# same, only its package then lacks the page (the cross build, which makes
# the released package, has it; its package test checks the page is there).
find_program(VORNIK_MANDOC mandoc)
if(VORNIK_MANDOC)
  set(VORNIK_MANUAL_TEXT ${PROJECT_BINARY_DIR}/vornik.txt)
  add_custom_command(OUTPUT ${VORNIK_MANUAL_TEXT}
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${VORNIK_MANDOC} -DPAGE=${PROJECT_SOURCE_DIR}/docs/vornik.1
            -DOUT=${VORNIK_MANUAL_TEXT} -DCRLF=ON
            -P ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/vornik.1 ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
    COMMENT "Rendering the manual page as text")
  add_custom_target(vornik_manual_text ALL DEPENDS ${VORNIK_MANUAL_TEXT})
  install(FILES ${VORNIK_MANUAL_TEXT} DESTINATION .)
else()
  message(WARNING "mandoc not found: the package will not hold the manual page as text")
endif()

set(CPACK_PACKAGE_NAME vornik)
set(CPACK_PACKAGE_VENDOR "Vornik developers")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
