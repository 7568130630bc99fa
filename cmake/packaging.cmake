# The Debian packages, made by CPack (scripts/package): tolvmm (the command line, its manual page and completion)
# and tolvmmw (the window, its desktop entry, icon and AppStream metainfo), under /usr, each with the dependencies
# that dpkg-shlibdeps finds in its program. Neither needs the other.
set(TOLVMM_PACKAGE_MAINTAINER "Tolvane Menu Maker developers <tolvmm@example.org>"
    CACHE STRING "The Debian packages' maintainer, \"Name <address>\"")
set(TOLVMM_APPSTREAM_ID org.example.tolvane.menumaker)

set(TOLVMM_PACKAGES tolvmm)
if(TOLVMM_BUILD_GUI)
  list(APPEND TOLVMM_PACKAGES tolvmmw)
endif()

# What Debian asks of every package beside its files: the copyright and the changelog, in the package's doc folder.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${TOLVMM_GZIP} -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(tolvmm_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
foreach(package IN LISTS TOLVMM_PACKAGES)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${package})
endforeach()
# share/tolvmm/ beside bin/ is what tells an installed program to keep its files in the user's configuration folder
# (src/settings/program_dir.cpp), so each package has it: tolvmm's is empty, tolvmmw's holds the readme Help opens.
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvmm COMPONENT tolvmm)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tolvmm.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tolvmm COMPONENT tolvmm)

if(TOLVMM_BUILD_GUI)
  # What software centres show of the window.
  set(TOLVMM_METAINFO ${PROJECT_BINARY_DIR}/packaging/${TOLVMM_APPSTREAM_ID}.metainfo.xml)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/tolvmmw.metainfo.xml.in ${TOLVMM_METAINFO} @ONLY)
  install(FILES ${TOLVMM_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT tolvmmw)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvmm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${TOLVMM_PACKAGES})
# Each description is one string: its first line is the summary; CPack indents the rest as a control file wants and
# turns the empty line into " .". (A list of strings would come out with a ";" before each line.)
string(CONCAT TOLVMM_PACKAGE_ABOUT
  "Tolvane Menu Maker puts together one cartridge image for the Game Boy Advance:\n"
  "the Tolvane NES emulator (an image you supply), an optional splash picture and\n"
  "NES games (iNES images, loose or zipped), each behind an entry header with the\n"
  "title the emulator's menu shows and two variables from a game database.\n")
string(CONCAT CPACK_DEBIAN_TOLVMM_DESCRIPTION
  "build Game Boy Advance menu ROMs of NES games\n"
  "${TOLVMM_PACKAGE_ABOUT}"
  "\n"
  "This package holds the command line, tolvmm, with its manual page and bash\n"
  "completion. The window, tolvmmw, is in the package tolvmmw.")
string(CONCAT CPACK_DEBIAN_TOLVMMW_DESCRIPTION
  "build Game Boy Advance menu ROMs of NES games, in a window\n"
  "${TOLVMM_PACKAGE_ABOUT}"
  "\n"
  "This package holds the Qt window, tolvmmw, with its desktop entry. The command\n"
  "line, tolvmm, is in the package tolvmm; the window does not need it.")
set(CPACK_DEBIAN_TOLVMM_PACKAGE_NAME tolvmm)
set(CPACK_DEBIAN_TOLVMMW_PACKAGE_NAME tolvmmw)
set(CPACK_DEBIAN_PACKAGE_SOURCE tolvmm)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tolvane.example.org/menumaker)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOLVMM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The control files' permissions as Debian's own tools set them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
