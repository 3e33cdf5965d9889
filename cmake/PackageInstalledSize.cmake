# Run by CPack after it made the package (CPACK_POST_BUILD_SCRIPTS). CPack's
# Installed-Size follows symbolic links, so the xscreensaver link counted as a
# second copy of the saver. dpkg counts each regular file by its size in KiB,
# rounded up, and every other entry (folder, link) as 1 KiB; the control file is
# rewritten with that figure and the package remade from the same files.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(ZANDORO_DPKG_DEB dpkg-deb REQUIRED)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  get_filename_component(work "${package}" DIRECTORY)
  set(work "${work}/_installed_size")
  file(REMOVE_RECURSE "${work}")
  execute_process(COMMAND "${ZANDORO_DPKG_DEB}" --raw-extract "${package}" "${work}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not open ${package}")
  endif()

  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${work}/*")
  # The root folder counts too.
  set(kib 1)
  foreach(entry IN LISTS entries)
    file(RELATIVE_PATH relative "${work}" "${entry}")
    if(relative MATCHES "^DEBIAN(/|$)")
      continue()
    endif()
    if(IS_SYMLINK "${entry}" OR IS_DIRECTORY "${entry}")
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE "${entry}" bytes)
      math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()

  file(READ "${work}/DEBIAN/control" control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
  file(WRITE "${work}/DEBIAN/control" "${control}")
  execute_process(COMMAND "${ZANDORO_DPKG_DEB}" --root-owner-group -Zgzip --build "${work}" "${package}"
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not remake ${package}")
  endif()
  file(REMOVE_RECURSE "${work}")
endforeach()
