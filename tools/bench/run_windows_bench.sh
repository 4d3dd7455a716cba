#!/usr/bin/env bash
# Builds one benchmark program of the x86_64 build and runs it under Wine.
# Usage: tools/bench/run_windows_bench.sh TARGET [arguments...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build/x86_64"
if [ ! -f "$build/build.ninja" ]; then
  echo "configure $build first (see README.md)" >&2
  exit 1
fi
target=$1
shift
ninja -C "$build" -j3 "$target" >/dev/null
exec bash "$root/tools/wine-session.sh" /usr/lib/wine/wine64 "$build/tools/bench/$target.exe" "$@"
