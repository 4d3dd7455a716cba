# The test programs and their folders' helper libraries compile as unity
# batches (cmake/VantorUnity.cmake): a few hundred small test sources each paid
# for the precompiled header, GoogleTest's templates and the Windows headers on
# its own, which was about half of a cold build's compile time.
include(${CMAKE_CURRENT_LIST_DIR}/VantorUnity.cmake)

# VANTOR_UNITY_TEST_BATCH: sources per batch. Measured on sixteen utility
# tests (CPU time, no compiler cache): 77 s one by one, 32-36 s in two batches
# of 8, 25-26 s in one of 16. Larger batches save a little more, but a change
# to one test recompiles its whole batch and more file-local names clash.
set(VANTOR_UNITY_TEST_BATCH 8 CACHE STRING "Test sources per unity batch")
# Off compiles each test source on its own, which names the file in a
# compiler message and rebuilds only the edited test.
option(VANTOR_UNITY_TESTS "Build the test programs in unity batches" ON)

# vantor_unity_tests(<folders...>)
# The programs of each test folder (as given to vantor_add_tests) and the
# folder's helper library are built in unity batches.
function(vantor_unity_tests)
  if(NOT VANTOR_UNITY_TESTS)
    return()
  endif()
  foreach(folder IN LISTS ARGN)
    string(REPLACE "/" "_" prefix ${folder})
    get_property(programs GLOBAL PROPERTY VANTOR_TEST_PROGRAMS_${prefix})
    if(NOT programs)
      message(FATAL_ERROR "vantor_unity_tests: no test programs for '${folder}'")
    endif()
    # tests/support/ is compiled into every folder's helper library, and a
    # program links its own folder's library and others' (utility's, say).
    # Alone, each of those sources is an archive member of its own and the
    # linker takes the first copy; batched with a folder's helpers, a second
    # copy comes in with any helper the program needs from the other library.
    get_target_property(support_sources ${prefix}_test_support SOURCES)
    list(FILTER support_sources INCLUDE REGEX "^${PROJECT_SOURCE_DIR}/tests/support/")
    set_source_files_properties(${support_sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    vantor_unity_batches(${VANTOR_UNITY_TEST_BATCH} ${prefix}_test_support ${programs})
  endforeach()
endfunction()
