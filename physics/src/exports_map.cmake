# Writes the linker version script: runs the preprocessor over exports.map.in
# and keeps its one marked line. Arguments: CXX, SOURCE_DIR, IN, OUT.
execute_process(
  COMMAND ${CXX} -E -P -I${SOURCE_DIR} -x c++ ${IN}
  OUTPUT_VARIABLE expanded
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Could not expand ${IN}")
endif()
string(REGEX MATCH "PHYSICS_MAP_LINE ([^\n]*)" line "${expanded}")
if(NOT line)
  message(FATAL_ERROR "No export list in ${IN}")
endif()
file(WRITE ${OUT} "${CMAKE_MATCH_1}\n")
