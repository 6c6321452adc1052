# The desktop icons, drawn at build time by the program's own icon code (no image is kept in
# the tree): build/icons/<size>x<size>/chromaspindle.png for each installed size.
add_executable(chroma_icon_png ${CMAKE_CURRENT_LIST_DIR}/icon_png.cpp)
target_link_libraries(chroma_icon_png PRIVATE chroma)

set(CHROMA_ICON_SIZES 16 32 48 64 128 256)
set(CHROMA_ICON_FILES)
foreach(size ${CHROMA_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/chromaspindle.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND chroma_icon_png ${size} ${icon}
    DEPENDS chroma_icon_png
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND CHROMA_ICON_FILES ${icon})
endforeach()
add_custom_target(chroma_icons ALL DEPENDS ${CHROMA_ICON_FILES})
