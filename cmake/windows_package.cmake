# The Windows package made by `cpack -G ZIP` from the build folder:
# vornik-<version>-win64.zip holds one folder with vornik.exe, README.md,
# LICENSE and the manual page as plain text (vornik.txt), since Windows has no
# man.
#
# The page is rendered when the command is built, so the build folder holds
# what gets packed and packing is a plain copy.
install(TARGETS vornik RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

# A build on Windows itself may have no mandoc: the command builds all the
# same, only its package then lacks the page (the cross build, which makes
# the released package, has it; its package test checks the page is there).
find_program(VORNIK_MANDOC mandoc)
if(VORNIK_MANDOC)
  set(VORNIK_MANUAL_TEXT ${PROJECT_BINARY_DIR}/vornik.txt)
  add_custom_command(OUTPUT ${VORNIK_MANUAL_TEXT}
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${VORNIK_MANDOC} -DPAGE=${PROJECT_SOURCE_DIR}/docs/vornik.1
            -DOUT=${VORNIK_MANUAL_TEXT} -P ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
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
