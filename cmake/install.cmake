# Installation and the Debian packages: `runes` (the program and its manual page, for servers and
# terminals) and `runes-window` (the window module, desktop entry and icons), which runes recommends.
include(GNUInstallDirs)

set(RUNES_CONTACT "The runes developers <runes@example.invalid>")

# Compressed as Debian installs manual pages and changelogs; -n keeps the archive free of a timestamp.
find_program(GZIP gzip REQUIRED)
function(runes_gzip input output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP} -9 -n -c ${input} > ${output}
    DEPENDS ${input}
    COMMENT "Compressing ${output}")
endfunction()

set(RUNES_MANUAL_DATE "December 2026")
configure_file(${PROJECT_SOURCE_DIR}/data/runes.6.in ${PROJECT_BINARY_DIR}/runes.6 @ONLY)
runes_gzip(${PROJECT_BINARY_DIR}/runes.6 ${PROJECT_BINARY_DIR}/runes.6.gz)
runes_gzip(${PROJECT_SOURCE_DIR}/data/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_target(runes-install-docs ALL
  DEPENDS ${PROJECT_BINARY_DIR}/runes.6.gz ${PROJECT_BINARY_DIR}/changelog.gz)

# The packages' copyright file, in Debian's machine-readable form, made from LICENSE so that the
# licence is written down once.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licence}")
set(RUNES_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission" permission)
string(SUBSTRING "${licence}" ${permission} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " RUNES_LICENSE_TEXT " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)

install(TARGETS runes RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/runes.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
        COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/runes COMPONENT program)

set(CPACK_COMPONENTS_ALL program)
if(TARGET runes-window)
  # The program finds the module along the same relative path from its own folder.
  install(TARGETS runes-window LIBRARY DESTINATION ${RUNES_MODULE_DIR} COMPONENT window)
  if(TARGET runes-window-sdl)
    install(TARGETS runes-window-sdl LIBRARY DESTINATION ${RUNES_MODULE_DIR} COMPONENT window)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/data/runes.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
  foreach(size IN LISTS RUNES_ICON_SIZES)
    install(FILES ${PROJECT_BINARY_DIR}/icons/${size}x${size}/runes.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT window)
  endforeach()
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/runes-window COMPONENT window)
  # The desktop entry runs `runes`, which this package depends on. For the package alone.
  install(FILES ${PROJECT_SOURCE_DIR}/data/lintian-overrides/runes-window
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT window
          EXCLUDE_FROM_ALL)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()

set(CPACK_PACKAGE_NAME runes)
set(CPACK_PACKAGE_VENDOR "The runes developers")
set(CPACK_PACKAGE_CONTACT "${RUNES_CONTACT}")
# Each package's synopsis is the first line of its own description: CPack would put a summary
# given here before both.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the libraries each package's files were linked with: libpng for
# the program, SDL2 and Xlib for the module.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME runes)
# Not "games": Debian keeps that section's programs in /usr/games, and this one is also a
# command for shells and servers (runes cast, the ssh set-up's ForceCommand) in /usr/bin.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS runes-window)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION [[
Rune Orvex, a rune-divination game for terminals and scripts
Rune Orvex is a small rune-divination game for one player at a keyboard: a
chart of the 24 runes of the Elder Futhark, readings of one, three or six
runes, a bibliography and a short history of runes.

This package plays it in any terminal (also over ssh) and headless, for
scripts, pictures and tests; `runes cast` prints a reading in a shell.
Install runes-window to play it in a desktop window.]])
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME runes-window)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION games)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "runes (= ${PROJECT_VERSION})")
# SDL's Wayland window (SDL_VIDEODRIVER=wayland) gets its frame from libdecor's plugin; without it
# libdecor says so in two lines of its own and the window has none where the compositor draws none.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS libdecor-0-plugin-1-cairo)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION [[
Rune Orvex, the rune-divination game, in a desktop window
The window platform of runes: the game's 640 x 350 screen in its 4:3 shape
at any window size, with a desktop entry and icons. The runes program loads
it when it plays in a window.]])
include(CPack)
