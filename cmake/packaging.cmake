# The Debian package, made by CPack (scripts/package): both programs and what is installed around them, under /usr,
# with the dependencies that dpkg-shlibdeps finds in the programs.
set(TOLVMM_PACKAGE_MAINTAINER "Tolvane Menu Maker developers <tolvmm@example.org>"
    CACHE STRING "The Debian package's maintainer, \"Name <address>\"")

# What Debian asks of every package beside its files: the copyright and the changelog, in the package's doc folder.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${TOLVMM_GZIP} -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(tolvmm_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvmm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build Game Boy Advance menu ROMs of NES games")
# CPack puts the summary above this and indents it as a control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tolvane Menu Maker puts together one cartridge image for the Game Boy Advance:\n"
    "the Tolvane NES emulator (an image you supply), an optional splash picture and\n"
    "NES games (iNES images, loose or zipped), each behind an entry header with the\n"
    "title the emulator's menu shows and two variables from a game database.\n"
    "\n"
    "This package holds the command line, tolvmm, and the Qt window, tolvmmw.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOLVMM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The control files' permissions as Debian's own tools set them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
