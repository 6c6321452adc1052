# The program's source folders, one list for the native build and the web page. Everything
# but main() goes into the library; the back ends of one build only are added by that build
# (window and terminal natively, web for the page). src/ffmpeg/ is the video module, built
# on its own (VideoModule.cmake).
set(CHROMA_SOURCE_FOLDERS state platform patterns video palette flash render screens record backend headless shell)

# CHROMA_SOURCES: every .cpp of those folders and of the extra ones named, without main.cpp.
function(chroma_collect_sources out)
  set(patterns "")
  foreach(folder ${CHROMA_SOURCE_FOLDERS} ${ARGN})
    list(APPEND patterns ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/shell/main.cpp)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
