# How ctest runs a GoogleTest program: one process per GoogleTest suite, each a
# ctest test named as the suite (cmake/VantorSuiteDiscovery.cmake lists the
# program's suites when ctest starts, once per build of the program).
# `ctest -R '^Suite$'` runs one suite; with VANTOR_CTEST_PER_TEST set in its
# environment ctest registers one test per GoogleTest test, named "Suite.Test"
# (`VANTOR_CTEST_PER_TEST=1 ctest -R 'Suite\.Test'`).

# Suites whose tests each need a process of their own, with the reason.
set(VANTOR_SUITES_PER_TEST)

# vantor_add_gtest_program_tests(<target>)
# Registers the suites of the GoogleTest program <target>, run through its
# CROSSCOMPILING_EMULATOR, and sets <target>_TESTS to their names for the
# include files ctest reads after this one (locks, resources, costs).
function(vantor_add_gtest_program_tests target)
  get_target_property(emulator ${target} CROSSCOMPILING_EMULATOR)
  set(emulator_args)
  foreach(word IN LISTS emulator)
    string(APPEND emulator_args " [==[${word}]==]")
  endforeach()
  set(suites_args)
  foreach(suite IN LISTS VANTOR_SUITES_PER_TEST)
    string(APPEND suites_args " [==[${suite}]==]")
  endforeach()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  string(CONCAT content
    "include([==[${PROJECT_SOURCE_DIR}/cmake/VantorSuiteDiscovery.cmake]==])\n"
    "vantor_add_gtest_suites(${target}_TESTS\n"
    "  PROGRAM [==[$<TARGET_FILE:${target}>]==]\n"
    "  EMULATOR${emulator_args}\n"
    "  WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "  LISTING [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_list.txt]==]\n"
    "  MEASURED [==[${PROJECT_SOURCE_DIR}/tests/measured_seconds.txt]==]\n"
    "  PER_TEST_SUITES${suites_args})\n")
  file(GENERATE OUTPUT "${include_file}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
