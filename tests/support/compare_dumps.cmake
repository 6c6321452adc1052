# Runs two texture dumpers and fails unless their outputs are equal byte for byte.
# -DFIRST=, -DSECOND= the programs, -DOUTPUT= a path prefix for their files.
foreach(side FIRST SECOND)
  execute_process(COMMAND ${${side}} ${OUTPUT}.${side}.bin RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${${side}} failed: ${status}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}.FIRST.bin ${OUTPUT}.SECOND.bin
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the tables and textures of ${SECOND} differ from those of ${FIRST}")
endif()
file(SIZE ${OUTPUT}.FIRST.bin size)
message(STATUS "${size} bytes equal")
