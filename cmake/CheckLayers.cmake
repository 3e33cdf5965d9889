# Checks that no source file includes a header of a higher layer.
#   cmake -DSOURCE_DIR=<folder holding the subsystem folders> -P CheckLayers.cmake
# Fails with one line per offending include. Each subsystem folder may include
# itself and the folders listed for it; a folder missing from the table fails
# too, so a new subsystem states its place in the layers when it arrives.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

# The core: plain C++ (QtCore only for the settings store), no windows.
set(core util image app database online)
set(allowed_util "")
set(allowed_image util)
set(allowed_app util)
set(allowed_database util app)
set(allowed_online util image app database)
# The tool is a core program: it opens no window. Its wallpaper command uses the
# desktop backends and the wallpaper helper without the popup.
set(allowed_tool ${core} platform wallpaper)
# The user interface level, on top of the platform layer.
set(allowed_platform ${core})
set(allowed_widgets ${core} platform)
set(allowed_wallpaper ${core} platform widgets)
# The saver's F2 and automatic change use the wallpaper helper.
set(allowed_saver ${core} platform widgets wallpaper)
# The configuration dialog's "Set as wallpaper" and the Wallpaper page use the
# wallpaper helper.
set(allowed_config ${core} platform widgets saver wallpaper)
set(allowed_startup ${core} platform saver config wallpaper)
# The windows of online/ sit on the user-interface level (library
# zandoro_online_ui): they may include what the configuration side may, and no
# file of the core may include them.
set(windows_online CDownloadProgressDlg.h CDownloadProgressDlg.cpp)
set(allowed_windows_online ${core} platform widgets)

file(GLOB folders RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(faults "")
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    continue()
  endif()
  if(NOT DEFINED allowed_${folder})
    string(APPEND faults "  ${folder}/: a folder without a place in the layer table\n")
    continue()
  endif()
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    set(allowed ${folder} ${allowed_${folder}})
    if(name IN_LIST windows_${folder})
      set(allowed ${folder} ${allowed_windows_${folder}})
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*" "\\1" target "${line}")
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/([^\"]*)\".*" "\\1" header "${line}")
      set(window_of_core FALSE)
      if((folder IN_LIST core OR folder STREQUAL "tool") AND NOT name IN_LIST windows_${folder}
         AND header IN_LIST windows_${target})
        set(window_of_core TRUE)
      endif()
      if(NOT target IN_LIST allowed OR window_of_core)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        string(STRIP "${line}" line)
        string(APPEND faults "  ${shown}: ${line} (${folder} may include only: ${allowed})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layering:\n${faults}")
endif()
