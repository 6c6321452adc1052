# What `cmake --install` puts where (GNU layout, DESTDIR honoured), and the Debian and RPM
# packages that CPack builds from the same rules: `cpack -G DEB`, `cpack -G RPM` in the build directory.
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

# The AppStream data software centres show, with the screenshots' addresses under the home page.
set(CHROMA_HOMEPAGE "https://chromaspindle.example.org" CACHE STRING
    "Home page of the program; the AppStream screenshots are under <home page>/screenshots/")
set(CHROMA_APPSTREAM_ID io.github.chromaspindle.chromaspindle)
configure_file(dist/${CHROMA_APPSTREAM_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${CHROMA_APPSTREAM_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${CHROMA_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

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
set(CPACK_PACKAGE_HOMEPAGE_URL "${CHROMA_HOMEPAGE}")

# The RPM package from the same rules: `cpack -G RPM` (rpmbuild). Its dependencies are the
# ones rpmbuild reads from the files (the shared libraries' sonames, e.g.
# libSDL2-2.0.so.0()(64bit)): every RPM distribution's library packages provide those, under
# whatever package names it uses. The video module has no soname: the package provides no library.
set(CPACK_RPM_PACKAGE_LICENSE MIT)
# RPM summaries start with a capital letter, Debian's with the word's own case.
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 0 1 CHROMA_SUMMARY_FIRST)
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 1 -1 CHROMA_SUMMARY_REST)
string(TOUPPER "${CHROMA_SUMMARY_FIRST}" CHROMA_SUMMARY_FIRST)
set(CPACK_RPM_PACKAGE_SUMMARY "${CHROMA_SUMMARY_FIRST}${CHROMA_SUMMARY_REST}")
set(CPACK_RPM_PACKAGE_GROUP "Amusements/Graphics")
set(CPACK_RPM_PACKAGE_URL "${CHROMA_HOMEPAGE}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
set(CPACK_RPM_PACKAGE_AUTOPROV ON)
# Installed where the desktop, the manual and the screensaver look, not anywhere else.
set(CPACK_PACKAGE_RELOCATABLE OFF)
# The packager is the maintainer; no /usr/lib/.build-id links, which the debug-information
# packages of a distribution's own build would pair with.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CHROMA_PACKAGE_MAINTAINER}
%define _build_id_links none")
# Folders the system's own packages own (filesystem, hicolor-icon-theme): the package owns only
# its own folders and the screensaver's, which it co-owns as it does not require the screensaver.
set(CHROMA_SYSTEM_DIRS ${CMAKE_INSTALL_LIBEXECDIR} ${CMAKE_INSTALL_DATADIR}/applications
    ${CMAKE_INSTALL_DATADIR}/metainfo ${CMAKE_INSTALL_MANDIR} ${CMAKE_INSTALL_MANDIR}/man6
    ${CMAKE_INSTALL_DATADIR}/icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size ${CHROMA_ICON_SIZES})
  list(APPEND CHROMA_SYSTEM_DIRS ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}
       ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
cmake_path(GET CHROMA_VIDEO_MODULE_INSTALL_DIR PARENT_PATH CHROMA_MODULE_PARENT_DIR)
list(APPEND CHROMA_SYSTEM_DIRS ${CHROMA_MODULE_PARENT_DIR})
list(TRANSFORM CHROMA_SYSTEM_DIRS PREPEND ${CPACK_PACKAGING_INSTALL_PREFIX}/
     OUTPUT_VARIABLE CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION)
include(CPack)
