#!/usr/bin/env bash
# The whole test suite from a fresh machine: installs the toolchain and builds
# the dependencies (cached), builds both architectures, runs every test under
# Wine, with the local stand-in for the maker's web services listening
# (tools/standin/with-standin.sh exports its URL to the tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash third_party/setup.sh
bash third_party/testdata/fetch.sh
bash tools/build.sh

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
bash tools/wine-session.sh bash tools/input-session.sh bash tools/standin/with-standin.sh \
  bash tools/ctest-retry.sh build/x86_64 --output-on-failure --timeout 600 -j "$jobs"
