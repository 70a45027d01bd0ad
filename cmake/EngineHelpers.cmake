# engine_subsystem(<name> [USES <engine folders>...] [DEPS <outside libraries>...])
# A static library engine_<name> made of every .cpp in engine/<name>/.
# USES names the engine folders below this one whose headers it includes;
# they must come earlier in ENGINE_LAYERS, and the layers test holds every
# include of a file under the folder to them.
function(engine_subsystem name)
  cmake_parse_arguments(ARG "" "" "USES;DEPS" ${ARGN})
  list(FIND ENGINE_LAYERS ${name} own)
  if(own EQUAL -1)
    message(FATAL_ERROR "engine/${name} is not in ENGINE_LAYERS")
  endif()
  set(uses_targets)
  foreach(lower IN LISTS ARG_USES)
    list(FIND ENGINE_LAYERS ${lower} at)
    if(at EQUAL -1 OR NOT at LESS own)
      message(FATAL_ERROR "engine/${name} uses engine/${lower}, which is not a layer below it")
    endif()
    # Whole, as engine_all links every layer: start-up registers what no
    # other code references.
    list(APPEND uses_targets "$<LINK_LIBRARY:WHOLE_ARCHIVE,engine_${lower}>")
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(engine_${name} STATIC ${sources})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(engine_${name} PUBLIC ${uses_targets} ${ARG_DEPS})
  list(JOIN ARG_USES "," uses_text)
  set_property(GLOBAL APPEND PROPERTY ENGINE_LAYER_USES "${name}:${uses_text}")
endfunction()

# engine_test(<name> [LABELS ...] [DEPS ...] [SHARDS n] [TIMEOUT s] [COST c])
# One GoogleTest executable test_<name> from every .cpp in tests/<name>/,
# run by ctest as engine_gtest_runs says.
function(engine_test name)
  cmake_parse_arguments(ARG "" "SHARDS;TIMEOUT;COST" "LABELS;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  engine_unity_exclusions(${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  engine_test_code(test_${name})
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # Each program runs in a small folder of its own: the engine registers its
  # current folder at start-up and writes its log there.
  set(rundir ${CMAKE_BINARY_DIR}/testrun/${name})
  file(MAKE_DIRECTORY ${rundir})
  engine_gtest_runs(test_${name} ${name} WORKING_DIRECTORY ${rundir} LABELS ${name} ${ARG_LABELS}
    SHARDS "${ARG_SHARDS}" TIMEOUT "${ARG_TIMEOUT}" COST "${ARG_COST}")
endfunction()

# engine_gtest_runs(<program> <test name> [WORKING_DIRECTORY dir] [LABELS ...]
#                   [SHARDS n] [TIMEOUT s] [COST c])
# The ctest runs of a GoogleTest program: all its tests in one process, or,
# with SHARDS, in n processes that each run every n-th test (GoogleTest's
# sharding; named <test name>/1 to <test name>/n). A process per test cost
# far more than the tests themselves: every start maps the GL driver and the
# sanitizers' tables anew, and most tests take a few milliseconds. A test
# that needs a process of its own, or settings in place before the engine
# starts, runs itself as a child (tests/platform/child.h); a death test
# forks as always. No run shares driver state with another: the GL driver's
# shader cache is off (a warm cache once made the driver read freed memory).
function(engine_gtest_runs program test_name)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY;SHARDS;TIMEOUT;COST" "LABELS" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(properties)
  foreach(property TIMEOUT COST)
    if(ARG_${property})
      list(APPEND properties ${property} ${ARG_${property}})
    endif()
  endforeach()
  foreach(shard RANGE 1 ${ARG_SHARDS})
    set(name ${test_name})
    set(environment MESA_SHADER_CACHE_DISABLE=true)
    if(ARG_SHARDS GREATER 1)
      set(name ${test_name}/${shard})
      math(EXPR index "${shard} - 1")
      list(APPEND environment GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${name} COMMAND ${program} WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${environment}" ${properties})
  endforeach()
endfunction()

# engine_unity_exclusions(<sources>...)
# Test files that declare the exports of include/engine.h (or LuaJIT's own
# API, whose names the exports share) are compiled on their own, outside the
# batches: those global declarations share names with the engine's own
# functions (Flip, ModelDetail, CreatePivot, ...), and a using-directive of
# another file in the same batch would make each call ambiguous.
function(engine_unity_exclusions)
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} declares REGEX "^#include [<\"](include/engine\\.h|lua\\.hpp|lua\\.h)[>\"]")
    if(declares)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# engine_test_code(<target> [NO_PCH])
# How test code is compiled. The code under test is the engine's, built as
# the build type asks; the tests' own code is built for compile speed in the
# usual build type (RelWithDebInfo): optimised for debugging (-Og), which
# with the build's line tables (-g1) keeps failures' backtraces and makes a
# test file compile in less than half the time. The test programs share one
# precompiled header (GoogleTest, GoogleMock and the standard headers most
# tests include), made by the first of them and reused by the others;
# NO_PCH leaves it out (libraries, compiled position-independent, cannot
# share it with programs). Test programs are linked at a fixed address
# (-no-pie): in the sanitizer build a position-independent one carries half
# a million relocations of the sanitizers' own tables, which the loader
# applied at every test's start.
function(engine_test_code target)
  cmake_parse_arguments(ARG "NO_PCH" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-Og>")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -no-pie)
  endif()
  # SDL's flags define _REENTRANT for whatever links the engine; the other
  # test programs define it too, or the shared header would not fit them.
  target_compile_definitions(${target} PRIVATE _REENTRANT)
  get_property(owner GLOBAL PROPERTY ENGINE_TEST_PCH_OWNER)
  if(ARG_NO_PCH)
    return()
  elseif(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE
      <gtest/gtest.h> <gmock/gmock.h>
      <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional>
      <map> <memory> <set> <sstream> <string> <utility> <vector>)
    set_property(GLOBAL PROPERTY ENGINE_TEST_PCH_OWNER ${target})
  endif()
endfunction()
