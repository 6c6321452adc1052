# The 8x16 text-mode font, read at build time from a Debian console font (console-setup-linux,
# free licence) and turned into a source file, CHROMA_FONT_SOURCE, that the program is built
# with. No font data is kept in the tree. The reading tool is compiled for this machine with
# its own compiler, also when the program is built for the browser.
set(CHROMA_FONT_FILE "/usr/share/consolefonts/FullGreek-VGA16.psf.gz" CACHE FILEPATH
    "8x16 PSF console font (gzipped or plain) with the double-line box characters")
if(NOT EXISTS "${CHROMA_FONT_FILE}")
  message(FATAL_ERROR "The text-mode font ${CHROMA_FONT_FILE} is missing: install Debian's "
                      "console-setup-linux, or point CHROMA_FONT_FILE at another 8x16 PSF font.")
endif()

find_program(CHROMA_HOST_CXX NAMES c++ g++ clang++ PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(CHROMA_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/console_font_data.cpp)
set(CHROMA_FONT_TOOL ${CMAKE_BINARY_DIR}/generated/psf_font_gen)
add_custom_command(
  OUTPUT ${CHROMA_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CHROMA_HOST_CXX} -std=c++20 -O1 -o ${CHROMA_FONT_TOOL} ${CMAKE_CURRENT_LIST_DIR}/psf_font_gen.cpp -lz
  COMMAND ${CHROMA_FONT_TOOL} "${CHROMA_FONT_FILE}" ${CHROMA_FONT_SOURCE}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/psf_font_gen.cpp "${CHROMA_FONT_FILE}"
  COMMENT "Reading the text-mode font ${CHROMA_FONT_FILE}"
  VERBATIM)
