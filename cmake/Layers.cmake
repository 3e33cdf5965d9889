# The layers of the program, lowest first. A folder may include and link itself
# and the folders before it, nothing after it; being one list, it cannot allow a
# cycle. Used by the include check (CheckLayers.cmake, a CTest test) and by the
# link check at configure time (zandoro_check_layer_links).
#
# The core (util to online) is plain C++ without windows. "online-windows" is the
# download progress window: its files live in online/ but sit above the widgets.
# The idle watcher (idle/) is a resident program without windows: it sits on the
# core, below the platform layer, so the settings page can reach its pid file.
# The tool is a core program that opens no window; its wallpaper command uses the
# desktop backends and the wallpaper helper, so it sits right after wallpaper/,
# below every window of the program.
set(ZANDORO_LAYERS
    util image app database online idle
    platform widgets wallpaper tool online-windows saver config startup)
set(ZANDORO_ONLINE_WINDOWS CDownloadProgressDlg.h CDownloadProgressDlg.cpp)
# Headers the build writes (into the generated folder; the Wayland protocols'
# client code into its wayland folder): quoted, but in no folder.
set(ZANDORO_GENERATED_HEADERS zandoro_version.h
    ext-idle-notify-v1-client-protocol.h kde-idle-client-protocol.h)

# The layer of a file `name` in source folder `folder`.
function(zandoro_file_layer folder name out)
  if(folder STREQUAL "online" AND name IN_LIST ZANDORO_ONLINE_WINDOWS)
    set(${out} online-windows PARENT_SCOPE)
  else()
    set(${out} ${folder} PARENT_SCOPE)
  endif()
endfunction()

# Checks uses between layers. Each edge is "<from layer>|<to layer>|<what>", where
# <what> names the use in the report. Sets `out` to one line per fault: a use of a
# later layer, a layer missing from the list, and, for a pair of layers that use
# each other, the cycle.
function(zandoro_layer_faults edges out)
  set(faults "")
  set(pairs "")
  set(upward "")
  foreach(edge IN LISTS edges)
    string(REPLACE "|" ";" parts "${edge}")
    list(GET parts 0 from)
    list(GET parts 1 to)
    list(GET parts 2 what)
    list(FIND ZANDORO_LAYERS "${from}" fromRank)
    list(FIND ZANDORO_LAYERS "${to}" toRank)
    if(fromRank EQUAL -1)
      string(APPEND faults "  ${what} (${from} has no place in the layers)\n")
      continue()
    endif()
    if(toRank EQUAL -1)
      string(APPEND faults "  ${what} (${to} is no layer)\n")
      continue()
    endif()
    list(APPEND pairs "${from}>${to}")
    if(toRank GREATER fromRank)
      math(EXPR count "${fromRank} + 1")
      list(SUBLIST ZANDORO_LAYERS 0 ${count} allowed)
      string(REPLACE ";" " " allowed "${allowed}")
      string(APPEND faults "  ${what} (${from} may use only: ${allowed})\n")
      list(APPEND upward "${from}>${to}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES upward)
  foreach(pair IN LISTS upward)
    string(REPLACE ">" ";" ends "${pair}")
    list(GET ends 0 lower)
    list(GET ends 1 higher)
    if("${higher}>${lower}" IN_LIST pairs)
      string(APPEND faults "  a cycle between ${lower} and ${higher}: each uses the other\n")
    endif()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# The layer of target `target`: its ZANDORO_LAYER property, else the folder below
# `source_dir` that defines it; empty for a target outside the layers.
function(zandoro_target_layer target source_dir out)
  set(${out} "" PARENT_SCOPE)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(layer ${target} ZANDORO_LAYER)
  if(layer)
    set(${out} ${layer} PARENT_SCOPE)
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  cmake_path(IS_PREFIX source_dir "${dir}" NORMALIZE inside)
  if(NOT inside OR dir STREQUAL source_dir)
    return()
  endif()
  file(RELATIVE_PATH folder ${source_dir} ${dir})
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

# Fails the configuration on a library or program of `source_dir` (a folder of
# subsystem folders, all added) that links a target of a later layer. Call it
# after the folders are added.
function(zandoro_check_layer_links source_dir)
  set(targets "")
  set(dirs ${source_dir})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(below DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND targets ${here})
    list(APPEND dirs ${below})
  endwhile()
  set(edges "")
  foreach(target IN LISTS targets)
    zandoro_target_layer(${target} ${source_dir} from)
    if(NOT from)
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      # A static library's private links reach its users as $<LINK_ONLY:...>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:([^>]*)>$" "\\1" link "${link}")
      zandoro_target_layer("${link}" ${source_dir} to)
      if(to)
        list(APPEND edges "${from}|${to}|${target} links ${link}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES edges)
  zandoro_layer_faults("${edges}" faults)
  if(faults)
    message(FATAL_ERROR "Links against the layering:\n${faults}")
  endif()
endfunction()
