# Read by ctest, from the include file of each GoogleTest program
# (cmake/VantorSuiteTests.cmake), not at configure time.
#
# A program's tests run one GoogleTest suite per process: starting a Windows
# program under Wine costs far more than most tests, so a process per test made
# the start-ups most of the suite's CPU time.

include(${CMAKE_CURRENT_LIST_DIR}/VantorTestCosts.cmake)

# A suite's time-out: 300 s, the time-out a single test had (the program's
# start-up and a slow first test on a loaded machine), plus six times the
# seconds its tests took in a full run (tests/measured_seconds.txt), or 30 s
# for each further test when it was not measured. PixImageTiffReference was
# cut at 330 s on a heavily loaded machine, 7.5 times its row of 44 s; it now
# gets 564 s. A measured suite also costs its seconds, so the longest start
# first (the input suites and scenarios, which run one at a time, before all:
# cmake/VantorTestCosts.cmake); the longest time-out, about 31 minutes, then
# ends a hang early in the run, well inside CI's 90 minutes.
set(vantor_suite_timeout_floor 300)
set(vantor_suite_timeout_factor 6)
set(vantor_seconds_per_further_test 30)

# vantor_gtest_listing(<out var> <program> <emulator> <working dir> <listing>)
# The program's suites and tests as `--gtest_list_tests` prints them, without
# the comments on parameters and types, kept in <listing> until the program is
# rebuilt.
function(vantor_gtest_listing out program emulator working_dir listing)
  if(NOT EXISTS "${listing}" OR "${program}" IS_NEWER_THAN "${listing}")
    # A Windows program's start under a loaded Wine now and then ends before
    # the program runs; one failed listing would leave every test unread.
    foreach(attempt RANGE 1 3)
      execute_process(COMMAND ${emulator} "${program}" --gtest_list_tests
        WORKING_DIRECTORY "${working_dir}"
        TIMEOUT 120
        OUTPUT_VARIABLE text
        ERROR_VARIABLE errors
        RESULT_VARIABLE result)
      if(result EQUAL 0 AND text MATCHES "\\.\r?\n")
        break()
      endif()
    endforeach()
    if(NOT result EQUAL 0 OR NOT text MATCHES "\\.\r?\n")
      message(FATAL_ERROR "Listing the tests of ${program} failed (${result}):\n${text}\n${errors}")
    endif()
    # A parameter's printed value may hold anything, list separators and
    # brackets included, which would break the lines apart below.
    string(REGEX REPLACE "  #[^\n]*" "" text "${text}")
    string(REPLACE "\r" "" text "${text}")
    string(REGEX REPLACE "[][;]" "" text "${text}")
    file(WRITE "${listing}.partial" "${text}")
    file(RENAME "${listing}.partial" "${listing}")
  endif()
  file(STRINGS "${listing}" lines)
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# vantor_add_gtest_run(<name> <filter> <count> <command...>)
# One ctest test that runs the tests <filter> selects, <count> of them, with
# the time-out above (seconds_<name> from vantor_read_seconds). It
# passes only when GoogleTest's closing summary says that all <count> ran and
# none failed: a crash under Wine can end the program with exit code 0, and a
# crash or hang before the summary leaves no summary.
function(vantor_add_gtest_run name filter count)
  if(count EQUAL 1)
    set(tests "1 test")
  else()
    set(tests "${count} tests")
  endif()
  add_test("${name}" ${ARGN} "--gtest_filter=${filter}")
  set_tests_properties("${name}" PROPERTIES
    WORKING_DIRECTORY "${vantor_gtest_working_dir}"
    PASS_REGULAR_EXPRESSION "\\[==========\\] ${tests} from 1 test suite ran\\."
    FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]"
    # Only when every one of them skipped; a suite with some skipped passes.
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\] ${tests}, listed below")
  if(DEFINED "seconds_${name}")
    math(EXPR timeout "${vantor_suite_timeout_floor} + ${vantor_suite_timeout_factor} * ${seconds_${name}}")
    set_tests_properties("${name}" PROPERTIES TIMEOUT ${timeout} COST ${seconds_${name}})
  else()
    math(EXPR timeout "${vantor_suite_timeout_floor} + ${vantor_seconds_per_further_test} * (${count} - 1)")
    set_tests_properties("${name}" PROPERTIES TIMEOUT ${timeout})
  endif()
endfunction()

# vantor_add_gtest_suites(<tests var> PROGRAM <exe> EMULATOR <command...>
#                         WORKING_DIRECTORY <dir> LISTING <file>
#                         MEASURED <seconds table>
#                         [PER_TEST_SUITES <suites...>])
# Adds one ctest test per suite of the program, named as the suite
# ("Suite", "Prefix/Suite", "Suite/0"), and sets <tests var> to their names.
# The suites in PER_TEST_SUITES, and all of them when the environment sets
# VANTOR_CTEST_PER_TEST, get one test per GoogleTest test instead, named
# "Suite.Test" as GoogleTest names it.
# For each test it also sets vantor_test_count_<name>, the number of GoogleTest
# tests it runs (cmake/VantorTestCosts.cmake reads it).
function(vantor_add_gtest_suites tests_var)
  cmake_parse_arguments(ARG "" "PROGRAM;WORKING_DIRECTORY;LISTING;MEASURED" "EMULATOR;PER_TEST_SUITES" ${ARGN})
  if(NOT EXISTS "${ARG_PROGRAM}")
    get_filename_component(program_name "${ARG_PROGRAM}" NAME_WE)
    add_test("${program_name}_NOT_BUILT" "${program_name}_NOT_BUILT")
    set(${tests_var} "" PARENT_SCOPE)
    return()
  endif()
  vantor_gtest_listing(lines "${ARG_PROGRAM}" "${ARG_EMULATOR}" "${ARG_WORKING_DIRECTORY}" "${ARG_LISTING}")

  # "Suite." opens a suite, "  Test" names one of its tests; GoogleTest does
  # not run disabled ones without being asked to, so they are left out.
  set(suites)
  set(suite)
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([^ ]+)$")
      set(test "${CMAKE_MATCH_1}")
      if(NOT suite STREQUAL "" AND NOT test MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
        list(APPEND tests_of_${suite} "${test}")
      endif()
    elseif(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
    endif()
  endforeach()
  if(NOT suites)
    message(FATAL_ERROR "${ARG_PROGRAM} listed no tests:\n${lines}")
  endif()

  vantor_read_seconds("${ARG_MEASURED}")
  set(vantor_gtest_working_dir "${ARG_WORKING_DIRECTORY}")
  set(command ${ARG_EMULATOR} "${ARG_PROGRAM}")
  set(names)
  foreach(suite IN LISTS suites)
    list(LENGTH tests_of_${suite} count)
    if(count EQUAL 0)
      continue()
    endif()
    # (ctest reads this file under the old policies: no IN_LIST.)
    list(FIND ARG_PER_TEST_SUITES "${suite}" per_test_index)
    if(DEFINED ENV{VANTOR_CTEST_PER_TEST} OR per_test_index GREATER -1)
      foreach(test IN LISTS tests_of_${suite})
        vantor_add_gtest_run("${suite}.${test}" "${suite}.${test}" 1 ${command})
        list(APPEND names "${suite}.${test}")
        set(vantor_test_count_${suite}.${test} 1 PARENT_SCOPE)
      endforeach()
    else()
      vantor_add_gtest_run("${suite}" "${suite}.*" ${count} ${command})
      list(APPEND names "${suite}")
      set(vantor_test_count_${suite} ${count} PARENT_SCOPE)
    endif()
  endforeach()
  set(${tests_var} "${names}" PARENT_SCOPE)
endfunction()
