#!/usr/bin/env bash
# Builds and runs the list benchmark under Wine (x86_64 build): filling a
# list of N text rows and scrolling it to the bottom, against a plain
# vertical layout of N rows.
# Usage: tools/bench/list_bench.sh [rounds N...]   (default 3 1000 3000 10000)
exec bash "$(dirname "${BASH_SOURCE[0]}")/run_windows_bench.sh" list_bench "$@"
