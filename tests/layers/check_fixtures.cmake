# cmake -DSOURCE_DIR=<repo> -P check_fixtures.cmake
# The layers check on two small trees: "clean", whose folders include only
# what they may (in spellings easy to mistake for an include of a higher
# folder), must pass; in "planted" every file under engine/low/ but low.h
# reaches engine/high/ or the top of engine/ in its own spelling, and the
# check must fail naming each of them and no other file.
cmake_minimum_required(VERSION 3.25)
set(check ${SOURCE_DIR}/cmake/check_layers.cmake)
set(fixtures ${SOURCE_DIR}/tests/layers)

function(run_check tree rc_out text_out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${fixtures}/${tree}
                          -DLAYERS_FILE=${fixtures}/${tree}/layers.txt -P ${check}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${rc_out} ${rc} PARENT_SCOPE)
  set(${text_out} "${out}" PARENT_SCOPE)
endfunction()

run_check(clean rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The clean tree fails the check:\n${out}")
endif()

run_check(planted rc out)
if(rc EQUAL 0)
  message(FATAL_ERROR "The planted tree passes the check:\n${out}")
endif()
file(GLOB_RECURSE planted LIST_DIRECTORIES false RELATIVE ${fixtures}/planted ${fixtures}/planted/engine/low/*)
list(REMOVE_ITEM planted engine/low/low.h)
if(NOT planted)
  message(FATAL_ERROR "No planted files under ${fixtures}/planted/engine/low")
endif()
list(LENGTH planted count)
set(missed)
foreach(p IN LISTS planted)
  string(FIND "${out}" "${p}:" at)
  if(at EQUAL -1)
    list(APPEND missed ${p})
  endif()
endforeach()
if(missed)
  message(FATAL_ERROR "The check let these through: ${missed}\n${out}")
endif()
string(FIND "${out}" "engine/low/low.h:" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "The check blames a file that includes nothing:\n${out}")
endif()
message(STATUS "The check fails each of the ${count} planted files and passes the clean tree")
