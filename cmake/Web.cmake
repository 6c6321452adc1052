# The web page: the program built with emscripten for the browser, into build-web/site/
# (index.html, page.js, chromaspindle.js, chromaspindle.wasm). Used when CMake runs with
# emscripten's toolchain (scripts/web.sh). The patterns compute with SoftExtended (WebAssembly
# has no 80-bit real); SDL2, libpng and FFmpeg's libraries are left out.
chroma_collect_sources(CHROMA_WEB_SOURCES web)
list(REMOVE_ITEM CHROMA_WEB_SOURCES ${CMAKE_SOURCE_DIR}/src/record/png_writer.cpp
     ${CMAKE_SOURCE_DIR}/src/record/video_encoder.cpp)

add_executable(chromaspindle src/shell/main.cpp ${CHROMA_WEB_SOURCES} ${CHROMA_FONT_SOURCE})
target_include_directories(chromaspindle PRIVATE src)
target_compile_definitions(chromaspindle PRIVATE CHROMA_WEB=1 CHROMA_VERSION="${PROJECT_VERSION}")
target_compile_options(chromaspindle PRIVATE -O3)
set(CHROMA_SITE ${CMAKE_BINARY_DIR}/site)
set_target_properties(chromaspindle PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CHROMA_SITE})
target_link_options(chromaspindle PRIVATE
  -O3 -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
  -sENVIRONMENT=web,node -sEXPORTED_RUNTIME_METHODS=stringToUTF8,UTF8ToString
  -sEXPORTED_FUNCTIONS=_main,_chroma_web_build_tables,_chroma_web_texture,_chroma_web_pattern_count,_chroma_web_screen_text)
# The page's own files, copied again whenever they change (not only when the program relinks).
set(CHROMA_PAGE_FILES)
foreach(page index.html page.js)
  add_custom_command(OUTPUT ${CHROMA_SITE}/${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/web/page/${page} ${CHROMA_SITE}/${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/src/web/page/${page})
  list(APPEND CHROMA_PAGE_FILES ${CHROMA_SITE}/${page})
endforeach()
add_custom_target(chroma_page ALL DEPENDS ${CHROMA_PAGE_FILES})
