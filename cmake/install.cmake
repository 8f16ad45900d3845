# Installation and the Debian package: the program, its manual page, desktop entry and icons.
include(GNUInstallDirs)

set(RUNES_MANUAL_DATE "December 2026")
configure_file(${PROJECT_SOURCE_DIR}/data/runes.6.in ${PROJECT_BINARY_DIR}/runes.6 @ONLY)

install(TARGETS runes RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Installed compressed, as man finds pages on Debian; -n keeps the archive free of a timestamp.
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/runes.6.gz
  COMMAND ${GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/runes.6 > ${PROJECT_BINARY_DIR}/runes.6.gz
  DEPENDS ${PROJECT_BINARY_DIR}/runes.6
  COMMENT "Compressing the manual page")
add_custom_target(runes-manual ALL DEPENDS ${PROJECT_BINARY_DIR}/runes.6.gz)
install(FILES ${PROJECT_BINARY_DIR}/runes.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/data/runes.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_PACKAGE_NAME runes)
set(CPACK_PACKAGE_VENDOR "The runes developers")
set(CPACK_PACKAGE_CONTACT "The runes developers <runes@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rune Orvex, a rune-divination game")
set(CPACK_PACKAGE_DESCRIPTION
    "A small rune-divination game for one player at a keyboard: a chart of the 24 runes, one-, three- and six-rune readings, a bibliography and a history of runes. Plays in a desktop window, in any terminal, or scripted without a screen.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the libraries the binary was actually linked with (libpng, SDL2).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
