#!/usr/bin/env bash
# Builds and runs the layout building benchmark under Wine (x86_64 build): the
# time to build N controls from markup against parsing the same markup.
# Usage: tools/bench/layout_builder_bench.sh [rounds N...]   (default 20 100 500 1000)
exec bash "$(dirname "${BASH_SOURCE[0]}")/run_windows_bench.sh" layout_builder_bench "$@"
