# engine_subsystem(<name> [DEPS ...])
# A static library engine_<name> made of every .cpp in the calling folder.
# DEPS are outside libraries only: the subsystems reach each other through
# engine_all, which links every one of them whole.
function(engine_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(engine_${name} STATIC ${sources})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(engine_${name} PUBLIC ${ARG_DEPS})
endfunction()

# engine_test(<name> [LABELS ...] [DEPS ...])
# One GoogleTest executable test_<name> from every .cpp in tests/<name>/.
function(engine_test name)
  cmake_parse_arguments(ARG "" "" "LABELS;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # Each suite runs in a small folder of its own: the engine registers its
  # current folder at start-up and writes its log there.
  set(rundir ${CMAKE_BINARY_DIR}/testrun/${name})
  file(MAKE_DIRECTORY ${rundir})
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${rundir}
    TEST_LIST test_${name}_TESTS
    DISCOVERY_TIMEOUT 60)
  # Labels are set after discovery: PROPERTIES would split a list of them
  # into separate property names.
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_labels.cmake)
  file(WRITE ${labels_script}
    "foreach(t IN LISTS test_${name}_TESTS)\n"
    "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${name};${ARG_LABELS}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()
