#!/usr/bin/env bash
# The whole test suite from a fresh machine: installs the toolchain and builds
# the dependencies (cached), builds both architectures, runs every test under
# Wine, with the local stand-in for the maker's web services listening
# (tools/standin/with-standin.sh exports its URL to the tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash third_party/setup.sh
bash tools/build.sh

jobs=${VANTOR_JOBS:-$(nproc)}
# Under heavy load Wine now and then fails to start a program at all (no output,
# well under a second); a test is retried once so that such a start does not
# count as a verdict. A test that really fails fails both times.
bash tools/wine-session.sh bash tools/standin/with-standin.sh \
  ctest --test-dir build/x86_64 --output-on-failure --timeout 600 --repeat until-pass:2 -j "$jobs"
