# The 8x16 text-mode font, read at build time from a Debian console font (console-setup-linux,
# free licence) and turned into a source file of the library. No font data is kept in the tree.
set(CHROMA_FONT_FILE "/usr/share/consolefonts/FullGreek-VGA16.psf.gz" CACHE FILEPATH
    "8x16 PSF console font (gzipped or plain) with the double-line box characters")
if(NOT EXISTS "${CHROMA_FONT_FILE}")
  message(FATAL_ERROR "The text-mode font ${CHROMA_FONT_FILE} is missing: install Debian's "
                      "console-setup-linux, or point CHROMA_FONT_FILE at another 8x16 PSF font.")
endif()

find_package(ZLIB REQUIRED)
add_executable(chroma_font_gen ${CMAKE_CURRENT_LIST_DIR}/psf_font_gen.cpp)
target_link_libraries(chroma_font_gen PRIVATE ZLIB::ZLIB)

set(CHROMA_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/console_font_data.cpp)
add_custom_command(
  OUTPUT ${CHROMA_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND chroma_font_gen "${CHROMA_FONT_FILE}" ${CHROMA_FONT_SOURCE}
  DEPENDS chroma_font_gen "${CHROMA_FONT_FILE}"
  COMMENT "Reading the text-mode font ${CHROMA_FONT_FILE}"
  VERBATIM)
target_sources(chroma PRIVATE ${CHROMA_FONT_SOURCE})
