#!/usr/bin/env bash
# Runs a command with a throwaway Wine prefix, inside a virtual X display when
# there is none, and cleans both up afterwards. Windows programs started by the
# command find a ready wineserver, so each start costs milliseconds.
# The build's test root certificate (tools/installer_standin) goes into this
# prefix's trusted root store, and into no other, so that the packages signed
# under it pass the package check here.
#   VANTOR_TEST_CHAIN_DIR  where the test root and its importer were built
#                          (default: build/x86_64/tools/installer_standin of
#                          this checkout); nothing is trusted when it is missing
#   VANTOR_SESSION_TMP     exported: a Unix folder of this session's own, for
#                          the files a test's Unix commands leave for it (two
#                          sessions' programs can have the same process id)
#   VANTOR_WINE_TEMPLATE   exported: a ready prefix (the folder's "prefix") and
#                          the test root it trusts (its "trusted-chain"). A
#                          session started inside this one copies it instead of
#                          booting a prefix of its own (tools/wine-prefix.sh).
#   VANTOR_WINE_PLACES_WINDOWS  1: when this session runs on a virtual display
#                          of its own, where no window manager runs, Wine shows,
#                          places and hides the windows itself, as Windows
#                          does. Asked for by the sessions that run one program
#                          as its user sees it (the demo, each end-to-end test).
#                          Left to expect a window manager, Wine's X11 driver
#                          waits up to 2 s at every hide of a top-level window
#                          for an acknowledgement none sends, so a program would
#                          stay on screen, frozen, for seconds as it closes its
#                          windows. (The other sessions keep the default: their
#                          test programs share a display, and windows Wine
#                          places itself would take the X input focus from one
#                          another.)
# Usage: tools/wine-session.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ -z "${DISPLAY:-}" ]; then
  # Wine needs the display from the wineserver's first start on.
  exec env VANTOR_SESSION_OWN_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
wine_places_windows=0
if [ "${VANTOR_SESSION_OWN_DISPLAY:-}" = 1 ] && [ "${VANTOR_WINE_PLACES_WINDOWS:-}" = 1 ]; then
  wine_places_windows=1
fi
unset VANTOR_SESSION_OWN_DISPLAY VANTOR_WINE_PLACES_WINDOWS

chain=${VANTOR_TEST_CHAIN_DIR:-$here/../build/x86_64/tools/installer_standin}
trusted_chain=
if [ -f "$chain/test-root.der" ] && [ -f "$chain/vantor_trust_test_root.exe" ]; then
  trusted_chain=$(cd "$chain" && pwd -P)
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/vantor-wine.XXXXXX")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
own_template=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$prefix" ${own_template:+"$own_template"}
}
trap cleanup EXIT
source "$here/wine-prefix.sh"

template=${VANTOR_WINE_TEMPLATE:-}
if [ -n "$template" ] && [ -f "$template/trusted-chain" ] &&
   [ "$(cat "$template/trusted-chain")" = "$trusted_chain" ]; then
  if ! copy_prefix "$template/prefix" "$prefix"; then
    echo "wine-session: the ready prefix $template/prefix could not be copied" >&2
    exit 1
  fi
else
  /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1

  # Wine has no "Microsoft YaHei UI", the skin's Chinese face: Debian's
  # WenQuanYi Micro Hei stands in for it in this prefix (the key is written in
  # ASCII; regedit garbles a Chinese face name).
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"Microsoft YaHei UI"="WenQuanYi Micro Hei"\r\n' \
    >"$prefix/font-replacements.reg"
  /usr/lib/wine/wine64 regedit /S "Z:${prefix//\//\\}\\font-replacements.reg" </dev/null >/dev/null 2>&1 || true
  rm -f "$prefix/font-replacements.reg"

  if [ -n "$trusted_chain" ]; then
    root_der=$trusted_chain/test-root.der
    if ! /usr/lib/wine/wine64 "$trusted_chain/vantor_trust_test_root.exe" "Z:${root_der//\//\\}" </dev/null; then
      echo "wine-session: the test root could not be trusted in $prefix" >&2
      exit 1
    fi
  fi

  # The registry is on disk once the server has gone: the sessions started
  # inside this one copy the prefix as it is now.
  wineserver -w >/dev/null 2>&1 || true
  own_template=$(mktemp -d "${TMPDIR:-/tmp}/vantor-wine-template.XXXXXX")
  if ! copy_prefix "$prefix" "$own_template/prefix"; then
    echo "wine-session: $prefix could not be copied for the sessions inside this one" >&2
    exit 1
  fi
  printf '%s' "$trusted_chain" >"$own_template/trusted-chain"
  export VANTOR_WINE_TEMPLATE=$own_template
fi
export VANTOR_SESSION_TMP="$prefix/unix-tmp"
mkdir "$VANTOR_SESSION_TMP"

# A persistent wineserver started detached: otherwise the first test's server
# inherits ctest's output pipe and every test waits for it.
(wineserver -p; /usr/lib/wine/wine64 cmd /c exit) </dev/null >/dev/null 2>&1 || true
# Before any program of the session starts (each reads it at its start), and
# after the template was taken: the sessions inside this one keep the default.
if [ "$wine_places_windows" = 1 ]; then
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n' >"$prefix/placement.reg"
  if ! /usr/lib/wine/wine64 regedit /S "Z:${prefix//\//\\}\\placement.reg" </dev/null >/dev/null 2>&1; then
    echo "wine-session: Wine could not be told to place the windows in $prefix" >&2
    exit 1
  fi
  rm -f "$prefix/placement.reg"
fi
# The desktop process too, so that no test's program starts it (tools/wine-desktop.sh).
source "$here/wine-desktop.sh"
if ! start_session_desktop "$prefix"; then
  echo "wine-session: the desktop process of $prefix did not start" >&2
  exit 1
fi

"$@"
