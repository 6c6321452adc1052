# The video module, chromaspindle-video.so: the video encoders, the one part built against
# FFmpeg's libraries, which the program loads only when it records a video file. It is made
# in the build directory next to the program, where a program in the build tree finds it;
# the tests' and benchmarks' folders get a link to it, as their programs look beside
# themselves too. Installed, it lives in the program's library folder, which the program
# finds from its own place (CHROMA_VIDEO_MODULE_DIR, relative to the programs' folder).
include(GNUInstallDirs)
set(CHROMA_VIDEO_MODULE_NAME chromaspindle-video)  # kVideoModuleName in src/record/video_module_interface.h
# Its folder: on a multiarch system (Debian) under the architecture's library folder, where
# Debian keeps a program's private modules, whatever the prefix (a module straight under
# lib/ would also make the package's scripts run ldconfig for nothing).
set(CHROMA_MODULE_LIBDIR ${CMAKE_INSTALL_LIBDIR})
if(CMAKE_INSTALL_LIBDIR STREQUAL "lib" AND CMAKE_LIBRARY_ARCHITECTURE)
  set(CHROMA_MODULE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
set(CHROMA_VIDEO_MODULE_INSTALL_DIR ${CHROMA_MODULE_LIBDIR}/chromaspindle CACHE STRING
    "Where the video module is installed, relative to the prefix")
cmake_path(RELATIVE_PATH CHROMA_VIDEO_MODULE_INSTALL_DIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR}
           OUTPUT_VARIABLE CHROMA_BIN_TO_VIDEO_MODULE)

add_library(chroma_video MODULE src/ffmpeg/video_module.cpp src/record/ycbcr.cpp)
target_include_directories(chroma_video PRIVATE src)
target_link_libraries(chroma_video PRIVATE PkgConfig::FFMPEG)
set_target_properties(chroma_video PROPERTIES
  OUTPUT_NAME ${CHROMA_VIDEO_MODULE_NAME} PREFIX "" SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# Undefined symbols fail the link, not the first recording (not with the sanitizers, whose
# runtime may come from the program).
if(NOT CHROMA_SANITIZE AND NOT CHROMA_FUZZ)
  target_link_options(chroma_video PRIVATE LINKER:--no-undefined)
endif()

set_property(SOURCE src/record/video_encoder.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             CHROMA_VIDEO_MODULE_DIR="${CHROMA_BIN_TO_VIDEO_MODULE}")
# Building the program builds its module.
add_dependencies(chromaspindle chroma_video)
foreach(folder tests bench)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/${folder})
  file(CREATE_LINK ../${CHROMA_VIDEO_MODULE_NAME}.so ${CMAKE_BINARY_DIR}/${folder}/${CHROMA_VIDEO_MODULE_NAME}.so
       SYMBOLIC)
endforeach()
