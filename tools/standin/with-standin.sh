#!/usr/bin/env bash
# Runs a command while the local stand-in for the maker's web services listens
# on 127.0.0.1, then stops it; exits with the command's code.
#   VANTOR_STANDIN_URL   http://127.0.0.1:<port> (exported to the command; Wine
#                        passes it on to Windows programs)
#   VANTOR_STANDIN_ROOT  the folder served under /files and /static: taken
#                        from the environment when set, else a fresh temporary
#                        folder that is removed afterwards
#   VANTOR_STANDIN_PID   the server's process id
#   VANTOR_STANDIN_PACKAGES  the folder with the stand-in installer's builds
#                        (default: build/x86_64/tools/installer_standin of this
#                        checkout); when it exists they are placed under
#                        <root>/download/<kind>/ (service/packages.py) with every
#                        edition's release file name (kqinst9.0.exe, ...)
#   VANTOR_STANDIN_HTTPS_TRUSTED, _OTHER_NAME, _EXPIRED, _SELF_SIGNED
#                        https://localhost:<port> of the same services over
#                        HTTPS, one listener per server certificate (made
#                        beside the packages; exported only when they are there)
# Usage: tools/standin/with-standin.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../background.sh"

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

state=$(mktemp -d "${TMPDIR:-/tmp}/vantor-standin.XXXXXX")
if [ -n "${VANTOR_STANDIN_ROOT:-}" ]; then
  root=$VANTOR_STANDIN_ROOT
else
  root="$state/root"
  mkdir -p "$root/static"
fi

server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    # Bounded: a server that does not stop within 5 s is killed.
    stop_within "$server_pid" 50
  fi
  rm -rf "$state"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

packages=${VANTOR_STANDIN_PACKAGES:-$here/../../build/x86_64/tools/installer_standin}
package_option=()
if [ -d "$packages" ]; then
  package_option=(--packages "$packages" --tls-certificates "$packages" --https-port-file "$state/https-ports")
fi

python3 "$here/serve.py" --root "$root" --port-file "$state/port" "${package_option[@]}" \
  --analytics-verifier signed \
  ${VANTOR_STANDIN_VERBOSE:+--verbose} </dev/null >&2 &
server_pid=$!

if ! await_file "$state/port" "$server_pid" 100; then
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "with-standin: the stand-in server exited before listening" >&2
  else
    echo "with-standin: the stand-in server did not listen within 10 s" >&2
  fi
  exit 1
fi

export VANTOR_STANDIN_URL="http://127.0.0.1:$(cat "$state/port")"
# The certificates name "localhost" (and 127.0.0.1), which resolves to 127.0.0.1.
if [ -f "$state/https-ports" ]; then
  while read -r name port; do
    variable=VANTOR_STANDIN_HTTPS_$(echo "$name" | tr 'a-z-' 'A-Z_')
    export "$variable=https://localhost:$port"
  done <"$state/https-ports"
fi
export VANTOR_STANDIN_ROOT="$root"
export VANTOR_STANDIN_PID="$server_pid"

set +e
"$@"
status=$?
set -e
exit "$status"
