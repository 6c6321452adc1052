# The web page: the program built with emscripten for the browser, into build-web/site/
# (index.html, page.js, chromaspindle.js, chromaspindle.wasm). Used when CMake runs with
# emscripten's toolchain (scripts/web.sh). The patterns compute with SoftExtended (WebAssembly
# has no 80-bit real); SDL2, libpng and FFmpeg's libraries are left out.
file(GLOB CHROMA_WEB_SOURCES CONFIGURE_DEPENDS
  src/state/*.cpp src/platform/*.cpp src/patterns/*.cpp src/video/*.cpp src/palette/*.cpp
  src/flash/*.cpp src/render/*.cpp src/screens/*.cpp src/record/*.cpp src/backend/*.cpp src/headless/*.cpp
  src/web/*.cpp src/shell/*.cpp)
list(REMOVE_ITEM CHROMA_WEB_SOURCES ${CMAKE_SOURCE_DIR}/src/record/png_writer.cpp
     ${CMAKE_SOURCE_DIR}/src/record/video_encoder.cpp)

# The text-mode font, read by the build-time tool compiled for this machine (not for the page).
set(CHROMA_FONT_FILE "/usr/share/consolefonts/FullGreek-VGA16.psf.gz" CACHE FILEPATH
    "8x16 PSF console font (gzipped or plain) with the double-line box characters")
set(CHROMA_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/console_font_data.cpp)
set(CHROMA_FONT_TOOL ${CMAKE_BINARY_DIR}/generated/psf_font_gen)
find_program(CHROMA_HOST_CXX NAMES c++ g++ clang++ PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_custom_command(
  OUTPUT ${CHROMA_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CHROMA_HOST_CXX} -std=c++20 -O1 -o ${CHROMA_FONT_TOOL} ${CMAKE_SOURCE_DIR}/cmake/psf_font_gen.cpp -lz
  COMMAND ${CHROMA_FONT_TOOL} "${CHROMA_FONT_FILE}" ${CHROMA_FONT_SOURCE}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/psf_font_gen.cpp "${CHROMA_FONT_FILE}"
  COMMENT "Reading the text-mode font ${CHROMA_FONT_FILE}"
  VERBATIM)

add_executable(chromaspindle ${CHROMA_WEB_SOURCES} ${CHROMA_FONT_SOURCE})
target_include_directories(chromaspindle PRIVATE src)
target_compile_definitions(chromaspindle PRIVATE CHROMA_WEB=1 CHROMA_VERSION="${PROJECT_VERSION}")
target_compile_options(chromaspindle PRIVATE -O3)
set(CHROMA_SITE ${CMAKE_BINARY_DIR}/site)
set_target_properties(chromaspindle PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CHROMA_SITE})
target_link_options(chromaspindle PRIVATE
  -O3 -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
  -sENVIRONMENT=web,node -sEXPORTED_RUNTIME_METHODS=stringToUTF8,UTF8ToString
  -sEXPORTED_FUNCTIONS=_main,_chroma_web_build_tables,_chroma_web_texture,_chroma_web_pattern_count,_chroma_web_screen_text)
foreach(page index.html page.js)
  add_custom_command(TARGET chromaspindle POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/web/page/${page} ${CHROMA_SITE}/${page})
endforeach()
