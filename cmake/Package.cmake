# `cpack -G DEB` (run in the build folder) makes a Debian package of what
# `cmake --install` installs, for the prefix /usr.
set(CPACK_PACKAGE_NAME zandoro-saver)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "Velmora <support@velmora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Motor-racing slideshow screen saver with news and weather")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the pictures of a local image database in a background artwork with news and weather panels, keeps the database current from the publisher's content server and can set the current picture as desktop wallpaper. Runs full screen, as an xscreensaver hack or from an idle timer.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# Qt finds its X11 platform plugin at run time, so no library dependency names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
# The library dependencies come from the programs themselves (dpkg-shlibdeps).
find_program(ZANDORO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZANDORO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
