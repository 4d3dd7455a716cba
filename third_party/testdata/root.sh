#!/bin/bash
# Print the folder that fetch.sh fills with the decoders' further test files:
#   ${VANTOR_DEPS_CACHE:-/var/cache/vantor-deps}/extra-testdata-<first 16 hex chars of a sha256 over
#   the scripts of this folder>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=$(dirname "$(bash "$here/../deps-root.sh")")
key=$(cd "$here" && find . -type f -name '*.sh' -print0 | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -c1-16)
printf '%s/extra-testdata-%s\n' "$cache" "$key"
