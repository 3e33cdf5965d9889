# Run by CPack after it installed the files into its staging folder, before the
# package is made (CPACK_PRE_BUILD_SCRIPTS): adds what Debian asks of every
# package. Generic over the installed files, so programs and pages that later
# install rules add are covered too.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# Without dpkg-shlibdeps CPack would only note it and make a package that
# depends on the platform plugins alone: it installs, but cannot run.
find_program(ZANDORO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT ZANDORO_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps is missing, so the package's library dependencies cannot be worked "
                      "out. Install dpkg-dev (scripts/deps.sh does) and run cpack again.")
endif()
find_program(ZANDORO_GZIP gzip REQUIRED)

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "No staged files in ${root}")
endif()

# Configuration files go to /etc, not below the package's prefix (the install
# rules put them in the prefix's etc, right for /usr/local and other prefixes).
set(etc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/etc")
if(IS_DIRECTORY "${root}/etc")
  if(EXISTS "${etc}")
    message(FATAL_ERROR "Both ${root}/etc and ${etc} are staged")
  endif()
  file(RENAME "${root}/etc" "${etc}")
endif()

# gzip -9n: best compression, and no name or time stamp, so the same pages make
# the same bytes.
function(zandoro_gzip file)
  execute_process(COMMAND "${ZANDORO_GZIP}" -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

file(GLOB_RECURSE pages LIST_DIRECTORIES false "${root}/share/man/*")
foreach(page IN LISTS pages)
  if(NOT page MATCHES "\\.gz$" AND NOT IS_SYMLINK "${page}")
    zandoro_gzip("${page}")
  endif()
endforeach()

set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_ZANDORO_DEBIAN_FOLDER}/copyright" "${doc}/copyright")
set(ZANDORO_DEBIAN_VERSION "${CPACK_ZANDORO_DEBIAN_VERSION}")
configure_file("${CPACK_ZANDORO_DEBIAN_FOLDER}/changelog.Debian.in" "${doc}/changelog.Debian" @ONLY)
zandoro_gzip("${doc}/changelog.Debian")
set(overrides "${root}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_ZANDORO_DEBIAN_FOLDER}/lintian-overrides" "${overrides}/${CPACK_PACKAGE_NAME}")
# Files 0644 and folders 0755 whatever the umask of the one who packs.
foreach(folder "${root}/share/doc" "${doc}" "${root}/share/lintian" "${overrides}")
  file(CHMOD "${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
endforeach()
file(CHMOD "${doc}/copyright" "${doc}/changelog.Debian.gz" "${overrides}/${CPACK_PACKAGE_NAME}"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
