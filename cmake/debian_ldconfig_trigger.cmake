# Run by cpack after it has made the packages: the shared library's package
# asks dpkg to run ldconfig through its trigger, as Debian's library packages
# do, rather than through the postinst and postrm that cpack writes for any
# package with a library in /usr/lib. The package is unpacked, those two
# scripts are replaced by the trigger, and it is packed again. The command's
# package gets the same two scripts for its plugins in /usr/lib/lv2 and
# /usr/lib/ladspa, which are loaded by path and never by the dynamic linker:
# it loses them and needs no trigger.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${deb} NAME)
  if(name MATCHES "^libvornik[0-9]+_")
    set(trigger ON)
  elseif(name MATCHES "^vornik_")
    set(trigger OFF)
  else()
    continue()
  endif()
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/ldconfig-trigger)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  if(NOT trigger AND NOT EXISTS ${tree}/DEBIAN/postinst)
    file(REMOVE_RECURSE ${tree})
    continue()
  endif()
  file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  if(trigger)
    file(WRITE ${tree}/DEBIAN/triggers "activate-noawait ldconfig\n")
  endif()
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build ${tree} ${deb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
