#!/usr/bin/env bash
# Builds and runs the metafile player rates benchmark under Wine (x86_64
# build): what GDI spends per unit of each kind of drawing the playback
# charges for, next to the charge. Not a test: the figures are for reading.
# Usage: tools/bench/metafile_rates_bench.sh [rounds [kind]]   (default 3, every kind)
# With VANTOR_WIDE_PEN_DRAWINGS set to a folder that
# tests/image/metafile/produced/wide_pen_drawings.sh wrote, as Wine names it
# (Z:\tmp\drawings), the kind "wide-pen drawings" plays each of its WMFs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
exec bash "$root/tools/bench/run_windows_bench.sh" metafile_rates_bench "$@"
