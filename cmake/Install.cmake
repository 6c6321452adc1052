# What `cmake --install` puts where (GNU layout, DESTDIR honoured), and the Debian package
# that CPack builds from the same rules: `cpack -G DEB` in the build directory.
include(GNUInstallDirs)

install(TARGETS chromaspindle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The video module, in the program's own library folder (cmake/VideoModule.cmake).
install(TARGETS chroma_video LIBRARY DESTINATION ${CHROMA_VIDEO_MODULE_INSTALL_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The manual page, compressed as Debian wants it (man reads it either way).
set(CHROMA_MAN_PAGE ${CMAKE_BINARY_DIR}/chromaspindle.6.gz)
add_custom_command(
  OUTPUT ${CHROMA_MAN_PAGE}
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/dist/chromaspindle.6 > ${CHROMA_MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/chromaspindle.6
  COMMENT "Compressing the manual page")
add_custom_target(chroma_man_page ALL DEPENDS ${CHROMA_MAN_PAGE})
install(FILES ${CHROMA_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES dist/chromaspindle.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${CHROMA_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/chromaspindle.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The screensaver hack: its settings file, and the program under the screensaver's hack folder
# as a relative link to the one in bin.
install(FILES dist/chromaspindle.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
set(CHROMA_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
cmake_path(RELATIVE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY ${CHROMA_HACK_DIR} OUTPUT_VARIABLE CHROMA_HACK_TO_BIN)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/hack)
file(CREATE_LINK ${CHROMA_HACK_TO_BIN}/chromaspindle ${CMAKE_BINARY_DIR}/hack/chromaspindle SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/hack/chromaspindle DESTINATION ${CHROMA_HACK_DIR})

# The licence and the release notes where Debian looks for them.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
set(CHROMA_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${CHROMA_CHANGELOG}
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/dist/changelog > ${CHROMA_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/changelog
  COMMENT "Compressing the changelog")
add_custom_target(chroma_changelog ALL DEPENDS ${CHROMA_CHANGELOG})
install(FILES ${CHROMA_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chromaspindle)
set(CPACK_PACKAGE_VENDOR "The Chromaspindle developers")
set(CHROMA_PACKAGE_MAINTAINER "The Chromaspindle developers <chromaspindle@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${CHROMA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "kaleidoscope of 69 flowing colour patterns")
set(CPACK_PACKAGE_DESCRIPTION "Chromaspindle computes one of 69 mathematical colour patterns, cuts a bouncing
window out of it, mirrors it into one of nine layouts and animates the colour
table all the time so the picture flows. It runs in a window, in a terminal,
headless for recordings (GIF, PNG, MP4, WebM, Matroska, YUV4MPEG2), and as a
screensaver hack.

Warning: the show flashes. A low LPS or Timer:0 (a new pattern every frame)
can flash many times a second over much of the picture, and even the defaults
now and then go just over 3 flashes a second. This can trigger seizures in
photosensitive viewers. --calm limits flashing to at most 3 flashes a second,
following WCAG 2.x success criterion 2.3.1; the desktop menu entry and the
screensaver settings start the program with it.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
