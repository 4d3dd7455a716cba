#!/usr/bin/env bash
# Builds and runs the formatted-text benchmark under Wine (x86_64 build):
# lines per second of formatted text, measured and drawn, against DrawTextW of
# the same words in the same run.
# Usage: tools/bench/markup_text_bench.sh [lines]   (default 20000)
exec bash "$(dirname "${BASH_SOURCE[0]}")/run_windows_bench.sh" markup_text_bench "$@"
