#!/usr/bin/env bash
# Runs the image test suites with VANTOR_DUMP_DECODED_DIR set, so that every
# file the tables of broken and hostile files decode is left in OUT
# (tests/image/support/decoded_dump.h), ready for compare_builds.sh.
# Builds image_tests first. A failing test does not stop the run; the
# suites that failed are named on stderr.
# Usage: tools/compare/dump_test_files.sh [-j JOBS] OUT
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
program=$root/build/x86_64/tests/image_tests.exe

# Inside the Wine session: one run of the test program per suite, JOBS at a time.
if [ "${1:-}" = --inside-session ]; then
  jobs=$2
  /usr/lib/wine/wine64 "$program" --gtest_list_tests </dev/null | tr -d '\r' |
    sed -n 's/^\([A-Za-z0-9_/]*\)\.\( .*\)\{0,1\}$/\1/p' |
    xargs -P "$jobs" -I{} sh -c '/usr/lib/wine/wine64 "$0" --gtest_filter="$1.*" </dev/null >/dev/null 2>&1 ||
      echo "dump_test_files: $1 failed" >&2' "$program" {}
  exit 0
fi

jobs=3
if [ "${1:-}" = -j ]; then
  jobs=$2
  shift 2
fi
if [ $# -ne 1 ]; then
  sed -n '2,7p' "$0" >&2
  exit 2
fi
mkdir -p "$1"
out=$(cd "$1" && pwd)

VANTOR_JOBS=${VANTOR_JOBS:-3} VANTOR_BUILD_ARCHES=x86_64 VANTOR_BUILD_TARGETS=image_tests \
  bash "$root/tools/build.sh" -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >&2
VANTOR_DUMP_DECODED_DIR="Z:${out//\//\\}" bash "$root/tools/wine-session.sh" bash "$0" --inside-session "$jobs"
echo "dump_test_files: $(find "$out" -type f | wc -l) files in $out" >&2
