# Read by ctest, from the test lists' include files, not at configure time.
#
# The tests that run one at a time per session (the input tests in their
# sessions, the end-to-end scenarios in their slots) form the run's longest
# chains, so they start first, and the longest of them first, which evens out
# the sessions' ends. ctest orders by COST; its own record of the last run's
# times applies only to tests without one, and a fresh clone has none.

# vantor_read_seconds(<tables...>)
# Sets seconds_<test> in the caller's scope, in whole seconds, for each test
# the tables time; a later table overrides an earlier one, a missing table
# counts as empty.
function(vantor_read_seconds)
  foreach(table IN LISTS ARGN)
    if(NOT EXISTS "${table}")
      continue()
    endif()
    # "name seconds" rows, or ctest's "name runs seconds".
    file(STRINGS "${table}" rows REGEX "^[^# ]+ ([0-9]+ )?[0-9.]+$")
    foreach(row IN LISTS rows)
      string(REGEX MATCH "^([^ ]+) ([0-9]+ )?([0-9]+)" _ "${row}")
      set("seconds_${CMAKE_MATCH_1}" "${CMAKE_MATCH_3}" PARENT_SCOPE)
    endforeach()
  endforeach()
endfunction()

# vantor_set_chain_costs(<measured seconds> <last run's times> <tests...>)
# COST = 1000 + the test's seconds: from the build's last run when it was
# timed there (ctest's CTestCostData.txt), else from the committed
# measurements (tests/measured_seconds.txt), else a typical 5 s for each
# GoogleTest test it runs (vantor_test_count_<test>, from
# cmake/VantorSuiteDiscovery.cmake; one when not set).
function(vantor_set_chain_costs measured last_run)
  vantor_read_seconds("${measured}" "${last_run}")
  foreach(test IN LISTS ARGN)
    set(seconds 5)
    if(DEFINED "vantor_test_count_${test}")
      math(EXPR seconds "5 * ${vantor_test_count_${test}}")
    endif()
    if(DEFINED "seconds_${test}")
      set(seconds "${seconds_${test}}")
    endif()
    math(EXPR cost "1000 + ${seconds}")
    set_tests_properties("${test}" PROPERTIES COST ${cost})
  endforeach()
endfunction()
