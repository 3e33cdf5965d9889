# zandoro_add_folders(folder ...): adds each folder below the current source folder.
# The list is explicit: a subsystem arrives by adding its folder to the list, and a
# listed folder without a CMakeLists.txt stops the configuration, so a lost or
# misnamed folder cannot silently drop a library and its tests.
function(zandoro_add_folders)
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      message(FATAL_ERROR "Folder ${CMAKE_CURRENT_SOURCE_DIR}/${folder} has no CMakeLists.txt, "
                          "but it is listed as part of the build")
    endif()
    add_subdirectory(${folder})
  endforeach()
endfunction()
