# `cpack -G DEB` (run in the build folder) makes a Debian package of what
# `cmake --install` installs, for the prefix /usr: every file the install rules
# name, whichever program or folder they come from. `scripts/check-package.sh`
# builds it and checks it with lintian.
set(CPACK_PACKAGE_NAME zandoro-saver)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "Velmora <support@velmora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Motor-racing slideshow screen saver with news and weather")
# The extended description, in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the pictures of a local image database in a background artwork with\n"
    "news and weather panels, keeps the database current from the publisher's\n"
    "content server and can set the current picture as desktop wallpaper.\n"
    "Runs full screen, as an xscreensaver hack or from an idle timer.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
# A Debian revision: the package is not the native form of the program.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# Qt finds its X11 platform plugin at run time, so no library dependency names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
# xdg-utils: the web buttons and F1 open addresses through xdg-open.
# qt6-wayland: the native Wayland platform plugin (XWayland serves without it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-dejavu-core, xdg-utils, qt6-wayland")
# libcanberra-pulse: the chime straight to the sound server (else through ALSA's
# default device, which PipeWire and PulseAudio desktops route there too).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver, libcanberra-pulse")
# The library dependencies come from the programs themselves; without
# dpkg-shlibdeps the package would install but not run, so packaging stops
# (cmake/PackageDebianFiles.cmake).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# What Debian asks of every package beyond the installed files: compressed
# manual pages, the copyright file and the changelog; then the installed size
# as dpkg counts it.
set(CPACK_ZANDORO_DEBIAN_FOLDER ${PROJECT_SOURCE_DIR}/dist/debian)
set(CPACK_ZANDORO_DEBIAN_VERSION ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageDebianFiles.cmake)
# The idle watcher's system autostart entry lives in /etc: a configuration file
# the administrator may change, kept by upgrades.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/dist/debian/conffiles)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageInstalledSize.cmake)
include(CPack)
