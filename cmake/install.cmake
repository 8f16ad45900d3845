# Installation and the Debian packages: `runes` (the program and its manual page, for servers and
# terminals) and `runes-window` (the window module, desktop entry and icons), which runes recommends.
include(GNUInstallDirs)

set(RUNES_MANUAL_DATE "December 2026")
configure_file(${PROJECT_SOURCE_DIR}/data/runes.6.in ${PROJECT_BINARY_DIR}/runes.6 @ONLY)

install(TARGETS runes RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# Installed compressed, as man finds pages on Debian; -n keeps the archive free of a timestamp.
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/runes.6.gz
  COMMAND ${GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/runes.6 > ${PROJECT_BINARY_DIR}/runes.6.gz
  DEPENDS ${PROJECT_BINARY_DIR}/runes.6
  COMMENT "Compressing the manual page")
add_custom_target(runes-manual ALL DEPENDS ${PROJECT_BINARY_DIR}/runes.6.gz)
install(FILES ${PROJECT_BINARY_DIR}/runes.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
        COMPONENT program)

set(CPACK_COMPONENTS_ALL program)
if(TARGET runes-window)
  # The program finds the module along the same relative path from its own folder.
  install(TARGETS runes-window LIBRARY DESTINATION ${RUNES_MODULE_DIR} COMPONENT window)
  install(FILES ${PROJECT_SOURCE_DIR}/data/runes.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
  foreach(size IN LISTS RUNES_ICON_SIZES)
    install(FILES ${PROJECT_BINARY_DIR}/icons/${size}x${size}/runes.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT window)
  endforeach()
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()

set(CPACK_PACKAGE_NAME runes)
set(CPACK_PACKAGE_VENDOR "The runes developers")
set(CPACK_PACKAGE_CONTACT "The runes developers <runes@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rune Orvex, a rune-divination game")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the libraries each package's files were linked with: libpng for
# the program, SDL2 and Xlib for the module.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME runes)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS runes-window)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
    "Rune Orvex, a rune-divination game\nA small rune-divination game for one player at a keyboard: a chart of the 24 runes, one-, three- and six-rune readings, a bibliography and a history of runes. Plays in any terminal (also over ssh) or scripted without a screen; with runes-window, in a desktop window.")
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME runes-window)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "runes (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
    "Rune Orvex in a desktop window\nThe window platform of the rune-divination game runes: the game's 640 x 350 screen in its 4:3 shape at any size, its desktop entry and icons.")
include(CPack)
