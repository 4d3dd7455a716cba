#!/bin/bash
# Print the absolute path of the dependency root that setup.sh builds for this version of third_party/:
#   ${VANTOR_DEPS_CACHE:-/var/cache/vantor-deps}/<first 16 hex chars of a sha256 over the build files>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${VANTOR_DEPS_CACHE:-/var/cache/vantor-deps}
case $cache in
    /*) ;;
    *) cache=$(pwd)/$cache ;;
esac
cache=$(realpath -m "$cache")
# The files that decide what gets built (CONSUMERS.md and other notes excluded), in a fixed order,
# each hashed with its path relative to third_party/.
key=$(cd "$here" && find . -type f \( -name 'setup.sh' -o -name 'deps-root.sh' -o -name '*.cmake' \
          -o -path './deps/*.sh' \) -print0 | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -c1-16)
printf '%s/%s\n' "$cache" "$key"
