# The Windows package (make windows-package): both programs, the licence and a short read-me,
# installed stripped into a folder that tools/windows_package.sh makes the zip and the MSI of.
install(TARGETS runes runes-console RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

# wixl takes its files by paths relative to the build folder, where it runs.
set(RUNES_PACKAGE_NAME runes-${PROJECT_VERSION}-windows-x86_64)
set(RUNES_STAGE package/${RUNES_PACKAGE_NAME})
set(RUNES_ICON runes.ico)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/runes.ico ${PROJECT_BINARY_DIR}/runes.ico COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/runes.wxs.in ${PROJECT_BINARY_DIR}/runes.wxs
               @ONLY)
file(WRITE ${PROJECT_BINARY_DIR}/package-name.txt "${RUNES_PACKAGE_NAME}\n")
