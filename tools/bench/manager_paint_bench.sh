#!/usr/bin/env bash
# Builds and runs the window painting benchmark under Wine (x86_64 build): a
# full repaint of 200 controls against one dirty control, and image-cache hits
# against first loads.
# Usage: tools/bench/manager_paint_bench.sh [full-repaints dirty-repaints images lookup-rounds]
exec bash "$(dirname "${BASH_SOURCE[0]}")/run_windows_bench.sh" manager_paint_bench "$@"
