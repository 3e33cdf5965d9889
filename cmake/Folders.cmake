# zandoro_add_folders(folder ...): adds each folder below the current source folder.
# The list is explicit and checked both ways, so a folder can neither drop out
# silently nor be left out: a listed folder without a CMakeLists.txt, and a folder
# with a CMakeLists.txt that is not listed, both stop the configuration. A new
# subsystem joins by adding its folder to the list.
function(zandoro_add_folders)
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      message(FATAL_ERROR "Folder ${CMAKE_CURRENT_SOURCE_DIR}/${folder} has no CMakeLists.txt, "
                          "but it is listed as part of the build")
    endif()
    add_subdirectory(${folder})
  endforeach()
  file(GLOB present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(file IN LISTS present)
    get_filename_component(folder ${file} DIRECTORY)
    if(NOT folder IN_LIST ARGN)
      message(FATAL_ERROR "Folder ${CMAKE_CURRENT_SOURCE_DIR}/${folder} has a CMakeLists.txt but is not "
                          "listed in ${CMAKE_CURRENT_LIST_FILE}: add it to the list")
    endif()
  endforeach()
endfunction()
