# Installed as players install: `cmake --install` puts the program, its
# shipped files, the menu entry and the icon in the usual places under a
# prefix, and `cpack` makes a .deb of the same. An installed program finds no
# kelda.ini beside itself, so it keeps the player's settings and files in the
# XDG folders, copying the shipped default kelda.ini at its first start
# (files/Places).
include(GNUInstallDirs)

# The installed program finds its shipped files from its own folder, so that
# an install under any prefix, and the .deb's /usr, finds its own.
file(RELATIVE_PATH KELDA_SHIPPED_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/kelda)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/files/Places.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS KELDA_SHIPPED_FROM_PROGRAM="${KELDA_SHIPPED_FROM_PROGRAM}")

# The window's own icon, in the program.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/desktop/kelda-128.png PROPERTY QT_RESOURCE_ALIAS kelda.png)
qt_add_resources(kelda kelda_icon PREFIX / FILES ${CMAKE_SOURCE_DIR}/desktop/kelda-128.png)

install(TARGETS kelda RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES config/kelda.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/kelda)
install(FILES docs/kelda.html DESTINATION ${CMAKE_INSTALL_DATADIR}/kelda/docs)
install(FILES desktop/kelda.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/kelda.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 128)
  install(FILES desktop/kelda-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME kelda.png)
endforeach()
# The sample triggers answer the demo's game: on a real game they would
# speak for the player, so they are an example to copy, never a default.
install(FILES config/trigger.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelda)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for MUDs, text games played over TCP")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A desktop client for MUDs: text games played over TCP.\n"
  "It shows the game in a scrolling terminal with ANSI colours and speaks\n"
  "the telnet options games use (compression, GMCP, MSSP, window size),\n"
  "connects encrypted where the game offers it, and automates play with\n"
  "aliases, triggers, speedwalks, health gauges, function keys and a log.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(KELDA_PACKAGE_CONTACT "KELDA Master developers <kelda@localhost>" CACHE STRING
  "The maintainer named in the .deb")
set(CPACK_PACKAGE_CONTACT "${KELDA_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the program links (Qt 6, zlib, OpenSSL, and any linked
# later) become dependencies on Debian's packages of them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shipped kelda.ini's font, the system's trusted authorities for
# encrypted games, the desktop's viewer for the help page, the speech
# service that speaks the game to a screen reader's user, and what lets
# QtKeychain reach the Secret Service (it loads libsecret when it runs).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, ca-certificates, xdg-utils, qt6-speech-speechd-plugin, speech-dispatcher, libsecret-1-0")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

if(KELDA_BUILD_TESTS AND NOT KELDA_FUZZ)
  # Installs into a temporary prefix and starts the installed program as a
  # player would the first time, with an empty home folder.
  add_test(NAME install
    COMMAND ${CMAKE_SOURCE_DIR}/tests/install/check_install.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
            ${PROJECT_VERSION})
  set_tests_properties(install PROPERTIES TIMEOUT 120)
endif()
