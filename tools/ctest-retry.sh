#!/usr/bin/env bash
# Runs ctest over a build folder, then once more over the tests that failed,
# and names every test that passed only on that second try: under heavy load
# Wine now and then fails to start a program at all, which a second run
# absorbs, but a test that needs it every so often is flaky and must stay
# visible. A test that fails both times fails the run.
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

ctest --test-dir "$build" "$@"
if [ $? -eq 0 ]; then
  exit 0
fi
if [ ! -s "$failed_log" ]; then
  echo "ctest-retry: ctest failed without naming a failed test" >&2
  exit 1
fi
first_failures=$(cut -d: -f2- "$failed_log" | sort)

echo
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
  echo "$passed_second" >"$second_try"
  echo "== ctest-retry: FLAKY, passed only on the second try:"
  sed 's/^/   /' <<<"$passed_second"
fi
if [ "$status" -ne 0 ]; then
  echo "== ctest-retry: failed both times:"
  sed 's/^/   /' <<<"${still_failing:-(see above)}"
  exit "$status"
fi
exit 0
