#!/usr/bin/env bash
# The installer end to end, on this machine, against a local stand-in for the
# maker's web services:
#
#   bash tools/demo.sh
#
# Run as root on a fresh Debian 12 machine, from anywhere in the checkout. It
#   1. installs the toolchain and Wine and builds the dependencies
#      (third_party/setup.sh; cached under /var/cache/vantor-deps),
#   2. builds what it runs: the 64-bit installer, the stand-in product
#      installer, emulator and console tool (tools/build.sh; VANTOR_JOBS sets
#      the jobs; the compiler's output goes to build/demo-build.log),
#   3. starts the stand-in service on 127.0.0.1, which also serves the signed
#      stand-in product installer as the release package (paced, so that the
#      download page can be watched),
#   4. runs the real installer program under Wine (a throwaway prefix) as
#      vantor9_com.vantor.game_123456_789.exe with
#      VANTOR_SERVICE_URL=<stand-in>/t/<token>, so every service host is the
#      stand-in. Without a display it runs in a virtual X display (Xvfb) and
#      tools/demo/installer_player.py plays the user with real input
#      (xdotool): it types the install folder into the custom-install area,
#      accepts the agreement, presses install, watches the download and
#      install pages until the stand-in emulator is started; with a display
#      (DISPLAY set) you click through the installer and the player only
#      watches. One line per step, a screenshot of each page,
#   5. stops the stand-in and Wine.
# Exits non-zero when any step fails or the road hangs.
#   VANTOR_DEMO_TIME_LIMIT_S  bounds the road (default 240)
#   VANTOR_DEMO_SHOTS         the screenshot folder (default build/x86_64/screenshots/demo)
#   VANTOR_DEMO_EDITION       the file name the installer runs as; vantor9_0_4242401_0.exe
#                             (open id 4242401) also fetches and installs a game
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

limit=${VANTOR_DEMO_TIME_LIMIT_S:-240}
shots=${VANTOR_DEMO_SHOTS:-$root/build/x86_64/screenshots/demo}
edition=${VANTOR_DEMO_EDITION:-vantor9_com.vantor.game_123456_789.exe}
play=()
if [ -n "${DISPLAY:-}" ]; then
  play=(--user)
fi

echo "== demo 1/3: toolchain, Wine and dependencies"
bash third_party/setup.sh x86_64-w64-mingw32
build_log=$root/build/demo-build.log
echo "== demo 2/3: build (the compiler's output: $build_log)"
mkdir -p "$root/build"
if ! VANTOR_BUILD_ARCHES=x86_64 \
  VANTOR_BUILD_TARGETS="vantor_installer installer_standin_packages hxplayer_standin hxconsole_standin" \
  bash tools/build.sh >"$build_log" 2>&1; then
  tail -n 40 "$build_log"
  echo "demo: the build failed; the whole output is in $build_log" >&2
  exit 1
fi
echo "== demo 3/3: the installer under Wine against the service stand-in; screenshots in $shots"
rm -rf "$shots"
# The player ends itself at its time limit; this outer bound only catches a
# session that hangs in its own shutdown. On a virtual display of its own Wine
# places the windows itself (tools/wine-session.sh).
timeout --kill-after=10 $((limit + 120)) \
  env VANTOR_WINE_PLACES_WINDOWS=1 bash tools/wine-session.sh bash tools/standin/with-standin.sh \
  /usr/bin/python3 tools/demo/installer_player.py "$root/build/x86_64/downloader/app/program/VantorInstaller.exe" \
  --edition "$edition" --shots "$shots" --time-limit "$limit" "${play[@]}"
