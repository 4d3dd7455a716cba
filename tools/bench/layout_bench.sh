#!/usr/bin/env bash
# Builds and runs the layout benchmark under Wine (x86_64 build): one
# SetBounds of the vertical, horizontal and tile layouts with N children
# against the plain container.
# Usage: tools/bench/layout_bench.sh [rounds N...]   (default 50 100 300 1000)
exec bash "$(dirname "${BASH_SOURCE[0]}")/run_windows_bench.sh" layout_bench "$@"
