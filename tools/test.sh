#!/usr/bin/env bash
# The whole test suite from a fresh machine: installs the toolchain and builds
# the dependencies (cached), builds both architectures, runs every test under
# Wine, with the local stand-in for the maker's web services listening
# (tools/standin/with-standin.sh exports its URL to the tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash third_party/setup.sh x86_64-w64-mingw32
bash third_party/testdata/fetch.sh
VANTOR_BUILD_ARCHES=x86_64 bash tools/build.sh

# The shipped i686 program (its libraries, then its build) is made beside the
# tests at the lowest priority: the window tests spend much of their time
# waiting on timers and other windows, and leave a core idle for it.
i686_log=$root/build/i686-beside-tests.log
setsid -w nice -n 19 bash -c 'bash third_party/setup.sh i686-w64-mingw32 &&
  VANTOR_BUILD_ARCHES=i686 bash tools/build.sh' >"$i686_log" 2>&1 </dev/null &
i686_pid=$!
i686_start=$SECONDS
trap 'kill -TERM -- "-$i686_pid" 2>/dev/null || true' EXIT

# Two tests per core: most window tests spend their time waiting on timers,
# other windows and processes, and one per core left the cores half idle.
jobs=${VANTOR_TEST_JOBS:-$(($(nproc) * 2))}
# The window tests leave a screenshot of each window and state they drive here.
export VANTOR_SHOT_DIR=${VANTOR_SHOT_DIR:-$root/build/x86_64/screenshots}
mkdir -p "$VANTOR_SHOT_DIR"
# A test that fails is tried once more; every test that passes only then is
# named at the end (tools/ctest-retry.sh), so flakiness stays visible. The
# tests that drive the mouse and keyboard run in further Wine sessions, each
# on a display of its own (tools/input-session.sh).
tests=0
bash tools/wine-session.sh bash tools/input-session.sh bash tools/standin/with-standin.sh \
  bash tools/ctest-retry.sh build/x86_64 --output-on-failure --timeout 600 -j "$jobs" || tests=$?

echo "== build i686 (started beside the tests; its output: $i686_log)"
i686=0
wait "$i686_pid" || i686=$?
trap - EXIT
if [ "$i686" != 0 ]; then
  tail -n 60 "$i686_log"
  echo "the i686 build failed (exit $i686); its whole output is in $i686_log" >&2
else
  echo "i686 built, $((SECONDS - i686_start)) s after its start"
  # The checks of the shipped program itself (its imports, its size) skip it
  # while it is not built, so they run again now that it is.
  ctest --test-dir build/x86_64 -R '^(static_imports_installer_i686|installer_shipped_size)$' \
    --output-on-failure --no-tests=error || i686=$?
fi
[ "$tests" = 0 ] && [ "$i686" = 0 ]
