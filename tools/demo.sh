#!/usr/bin/env bash
# The installer's main job end to end on the embedded defaults, on this
# machine, against a local stand-in for the maker's web services:
#
#   bash tools/demo.sh
#
# Run as root on a fresh Debian 12 machine, from anywhere in the checkout. It
#   1. installs the toolchain and Wine and builds the dependencies
#      (third_party/setup.sh; cached under /var/cache/vantor-deps),
#   2. builds both architectures (tools/build.sh; VANTOR_JOBS sets the jobs),
#   3. starts the stand-in service on 127.0.0.1, which also serves the signed
#      stand-in product installer as the release package,
#   4. runs the demo driver under Wine (a throwaway prefix, Xvfb when there is
#      no display) as vantor9_com.vantor.game_123456_789.exe with
#      VANTOR_SERVICE_URL=<stand-in>/t/<token>, so every service host of the
#      engine is the stand-in: configuration, package download, signature
#      check, silent install with its progress, the emulator's data folder,
#      emulator start; one line per step,
#   5. stops the stand-in and Wine.
# Exits non-zero when any step fails; VANTOR_DEMO_TIME_LIMIT_S (default 240)
# bounds the road itself.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

echo "== demo 1/3: toolchain, Wine and dependencies"
bash third_party/setup.sh
bash third_party/testdata/fetch.sh
echo "== demo 2/3: build"
bash tools/build.sh
echo "== demo 3/3: the install road under Wine against the service stand-in"
bash tools/wine-session.sh bash tools/standin/with-standin.sh \
  bash tools/demo_driver/run_demo.sh "$root/build/x86_64/tools/demo_driver/demo_driver.exe"
