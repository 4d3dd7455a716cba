#!/usr/bin/env bash
# Builds and runs the XML start-tag benchmark under Wine (x86_64 build): one
# element with N attributes against N elements with one attribute each.
# Usage: tools/bench/xml_attributes_bench.sh [rounds N...]   (default 3 1000 10000)
exec bash "$(dirname "${BASH_SOURCE[0]}")/run_windows_bench.sh" xml_attributes_bench "$@"
