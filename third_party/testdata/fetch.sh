#!/bin/bash
# Fetches the test files of the decoders that read them from Debian source packages beyond the
# libraries' own (each script beside this one: NAME.sh OUT_DIR WORK_DIR, writing OUT_DIR/...) into
#   $(third_party/testdata/root.sh)/NAME/
# That folder is keyed by these scripts alone, so adding test files never rebuilds the libraries.
# Run as root after setup.sh has written the deb-src entries (tools/test.sh and tools/demo.sh call
# it after setup.sh). Idempotent.
set -euo pipefail
umask 022
export LC_ALL=C DEBIAN_FRONTEND=noninteractive
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(bash "$here/root.sh")
if [ -f "$root/.complete" ]; then
    echo "[testdata] up to date: $root"
    exit 0
fi
mkdir -p "$(dirname "$root")"
exec 8>"$root.lock"
flock 8
[ -f "$root/.complete" ] && exit 0

partial=$root.partial
work=$root.work
rm -rf "$partial" "$work"
mkdir -p "$partial"
trap 'rm -rf "$partial" "$work"' EXIT
for script in "$here"/*.sh; do
    name=$(basename "$script" .sh)
    case $name in fetch | root) continue ;; esac
    echo "[testdata] $name"
    mkdir -p "$partial/$name" "$work/$name"
    chown _apt:root "$work/$name" 2>/dev/null || true
    bash "$script" "$partial/$name" "$work/$name" </dev/null >"$work/$name.log" 2>&1 \
        || { tail -n 30 "$work/$name.log" >&2; echo "[testdata] $name failed" >&2; exit 1; }
done
chmod -R u+rwX,go+rX "$partial"
date -u +%Y-%m-%dT%H:%M:%SZ > "$partial/.complete"
mv -T "$partial" "$root"
# Folders of other versions of these scripts, unused for two days.
for d in "$(dirname "$root")"/extra-testdata-*; do
    [ -d "$d" ] && [ "$d" != "$root" ] && [[ $d != *.partial && $d != *.work ]] || continue
    [ -n "$(find "$d" -maxdepth 1 -name .complete -mmin -2880)" ] || rm -rf "$d"
done
echo "[testdata] ready: $root"
