#!/usr/bin/env bash
# Runs ctest over a build folder, then once more over the tests that failed,
# and names every test that passed only on that second try: under heavy load
# Wine now and then fails to start a program at all, which a second run
# absorbs, but a test that needs it every so often is flaky and must stay
# visible. A test that fails both times fails the run.
# A ctest test runs a whole GoogleTest suite (cmake/VantorSuiteTests.cmake), so
# each failed one is named with the GoogleTest tests in it that failed, or that
# were running when the program ended or was stopped.
# The names also go to <build>/Testing/passed-on-second-try.txt.
# Usage: tools/ctest-retry.sh BUILD_FOLDER [CTEST OPTIONS...]
set -uo pipefail
build=$1
shift
failed_log="$build/Testing/Temporary/LastTestsFailed.log"
second_try="$build/Testing/passed-on-second-try.txt"
rm -f "$failed_log" "$second_try"

# Inside tools/input-session.sh ctest hands out its sessions and the end-to-end
# scenarios' slots; the tests ask for them only when VANTOR_CTEST_RESOURCES says
# that ctest was given them (else they keep their locks).
if [ -n "${VANTOR_INPUT_SESSIONS:-}" ] && [ -f "$VANTOR_INPUT_SESSIONS/ctest-resources.json" ]; then
  export VANTOR_CTEST_RESOURCES="$VANTOR_INPUT_SESSIONS/ctest-resources.json"
  set -- --resource-spec-file "$VANTOR_CTEST_RESOURCES" "$@"
fi

# A failed suite's output is cut in the middle when long, so that GoogleTest's
# closing list of what failed stays.
set -- --test-output-truncation middle "$@"

# gtest_failures: from ctest's log of its last run, one line per test whose
# output shows GoogleTest tests that failed or did not finish:
# "<ctest test><TAB><GoogleTest tests>".
gtest_failures() {
  awk '
    function reset() { test = ""; running = ""; failed = ""; split("", seen) }
    { sub(/\r$/, "") }
    /^[0-9]+\/[0-9]+ Test: / { reset(); test = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", test); next }
    /^\[ RUN      \] / { running = $4; next }
    /^\[       OK \] / || /^\[  SKIPPED \] / { running = ""; next }
    /^\[  FAILED  \] / && $4 ~ /\./ {
      name = $4; sub(/,$/, "", name); running = ""
      if (!(name in seen)) { seen[name] = 1; failed = failed (failed == "" ? "" : ", ") name }
      next
    }
    /^<end of output>$/ {
      if (running != "") failed = failed (failed == "" ? "" : ", ") running " (did not finish)"
      if (test != "" && failed != "") print test "\t" failed
      reset()
    }' "$build/Testing/Temporary/LastTest.log" 2>/dev/null
}

# name_failures TESTS FAILURES: each of TESTS (one a line) with the GoogleTest
# tests FAILURES (gtest_failures) names for it.
name_failures() {
  local test failures
  while IFS= read -r test; do
    [ -n "$test" ] || continue
    failures=$(awk -F'\t' -v test="$test" '$1 == test { print $2 }' <<<"$2")
    echo "$test${failures:+: $failures}"
  done <<<"$1"
}

ctest --test-dir "$build" "$@"
if [ $? -eq 0 ]; then
  exit 0
fi
if [ ! -s "$failed_log" ]; then
  echo "ctest-retry: ctest failed without naming a failed test" >&2
  exit 1
fi
first_failures=$(cut -d: -f2- "$failed_log" | sort)
first_gtest_failures=$(gtest_failures)

echo
echo "== ctest-retry: failed on the first try:"
name_failures "$first_failures" "$first_gtest_failures" | sed 's/^/   /'
echo "== ctest-retry: second try of $(wc -l <<<"$first_failures") test(s) that failed"
ctest --test-dir "$build" --rerun-failed "$@"
status=$?
still_failing=""
if [ "$status" -ne 0 ] && [ -s "$failed_log" ]; then
  still_failing=$(cut -d: -f2- "$failed_log" | sort)
fi
passed_second=$(comm -23 <(echo "$first_failures") <(echo "$still_failing") | sed '/^$/d')

echo
if [ -n "$passed_second" ]; then
  name_failures "$passed_second" "$first_gtest_failures" >"$second_try"
  echo "== ctest-retry: FLAKY, passed only on the second try (what failed on the first):"
  sed 's/^/   /' "$second_try"
fi
if [ "$status" -ne 0 ]; then
  echo "== ctest-retry: failed both times:"
  if [ -n "$still_failing" ]; then
    name_failures "$still_failing" "$(gtest_failures)" | sed 's/^/   /'
  else
    echo "   (see above)"
  fi
  exit "$status"
fi
exit 0
