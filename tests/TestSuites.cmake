# One CTest test per GoogleTest suite of an executable, in place of gtest_discover_tests' one per
# test: a process per test spent most of the suite's time starting Qt, loading fonts and reading
# the country file again, several hundred times. A suite's tests run together in one process, as
# they do when the executable runs by hand; a failing test names itself in the output.
#
#   quorvel_add_test_suites(TARGET [ENVIRONMENT VAR=VALUE…])
#
# The suites are listed after each build (--gtest_list_tests), so new tests need no CMake run.

set(_quorvel_list_suites_script "${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake")

function(quorvel_add_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT")
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${ctest_file}"
    COMMAND "${CMAKE_COMMAND}"
      -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
      -D "TEST_ENVIRONMENT=${arg_ENVIRONMENT}"
      -D "CTEST_FILE=${ctest_file}"
      -P "${_quorvel_list_suites_script}"
    VERBATIM)
  # Before the first build there is no list yet: a test that says so stands in.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
