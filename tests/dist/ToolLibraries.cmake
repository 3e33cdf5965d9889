# cmake -DLIGHT=zandoro-tool -DONLINE=zandoro-tool-online -P ToolLibraries.cmake
# The image and catalogue commands start fast only while zandoro-tool loads none
# of the libraries of the network and the desktop (nor Qt, whose loading alone
# takes longer than a whole picture command): fails when any of them is among the
# libraries the program loads, directly or through another library. The online
# program must load libcurl, GIO and xcb, so the check cannot pass by matching
# nothing.
set(heavy "/lib(curl|gio-2\\.0|glib-2\\.0|xcb|Qt6|icu|ssl|crypto|ldap|gssapi)[^/]*$")

file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${LIGHT}
     RESOLVED_DEPENDENCIES_VAR light UNRESOLVED_DEPENDENCIES_VAR missing)
if(missing)
  message(FATAL_ERROR "${LIGHT}: libraries not found: ${missing}")
endif()
set(loaded "")
foreach(library IN LISTS light)
  if(library MATCHES "${heavy}")
    list(APPEND loaded ${library})
  endif()
endforeach()
if(loaded)
  list(JOIN loaded "\n  " loaded)
  message(FATAL_ERROR "${LIGHT} loads libraries its commands do not need:\n  ${loaded}")
endif()

file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${ONLINE} RESOLVED_DEPENDENCIES_VAR online)
foreach(needed libcurl libgio-2.0 libxcb)
  set(found FALSE)
  foreach(library IN LISTS online)
    get_filename_component(name ${library} NAME)
    if(name MATCHES "^${needed}\\.so")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "${ONLINE} does not load ${needed}: the check above would see nothing")
  endif()
endforeach()
list(LENGTH light count)
message(STATUS "${LIGHT} loads ${count} libraries, none of the network, the desktop or Qt")
