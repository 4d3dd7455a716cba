#!/usr/bin/env bash
# Builds and runs the XML start-tag benchmark under Wine (x86_64 build): one
# element with N attributes against N elements with one attribute each.
# Usage: tools/bench/xml_attributes_bench.sh [rounds N...]   (default 3 1000 10000)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build/x86_64"
if [ ! -f "$build/build.ninja" ]; then
  echo "configure $build first (see README.md)" >&2
  exit 1
fi
ninja -C "$build" -j3 xml_attributes_bench >/dev/null
exec bash "$root/tools/wine-session.sh" /usr/lib/wine/wine64 "$build/tools/bench/xml_attributes_bench.exe" "$@"
