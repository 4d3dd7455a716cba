#!/bin/bash
# Installs the Debian packages the project needs and builds its third-party libraries for Windows
# (static, mingw-w64, x86_64 and i686) from Debian's source packages into a cached dependency root:
#   $(third_party/deps-root.sh)/{x86_64-w64-mingw32,i686-w64-mingw32}/{include,lib}, testdata/, .complete
# Usage: setup.sh [TRIPLET...]   builds the libraries of the triplets named (default: both) and the
# test data; each triplet's prefix is finished on its own, so the i686 libraries can be built later,
# for instance while the x86_64 tests run.
# Run as root on Debian 12. Idempotent: once the parts asked for are complete a run only checks the
# packages.
# Environment: VANTOR_DEPS_CACHE (default /var/cache/vantor-deps), VANTOR_DEPS_JOBS (parallel builds).
set -euo pipefail
umask 022
export LC_ALL=C DEBIAN_FRONTEND=noninteractive

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
T0=$(date +%s)
ALL_TRIPLETS=(x86_64-w64-mingw32 i686-w64-mingw32)

fmt_time() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
say() { printf '[deps %s] %s\n' "$(fmt_time $(($(date +%s) - T0)))" "$*"; }
die() { say "ERROR: $*" >&2; exit 1; }

TRIPLETS=("$@")
[ ${#TRIPLETS[@]} -gt 0 ] || TRIPLETS=("${ALL_TRIPLETS[@]}")
for t in "${TRIPLETS[@]}"; do
    [[ " ${ALL_TRIPLETS[*]} " == *" $t "* ]] || die "unknown triplet '$t' (known: ${ALL_TRIPLETS[*]})"
done
# The parts of the root this run finishes: each is built under $ROOT/.partial and moved in place
# with its own .complete marker.
PARTS=("${TRIPLETS[@]}" testdata)

# ---------------------------------------------------------------------------------------------
# 1. Debian packages
# The list lives in a file of its own, outside the dependency root's key: adding a tool the tests
# use must not rebuild the libraries.
mapfile -t APT_PACKAGES < <(sed -e 's/#.*//' "$HERE/apt-packages.txt" | tr -s ' \t' '\n' | sed '/^$/d')
APT_UPDATED=0
apt_update() {
    apt-get update -qq -o DPkg::Lock::Timeout=600 || { sleep 5; apt-get update -qq -o DPkg::Lock::Timeout=600; }
    APT_UPDATED=1
}

missing=()
status=$'\n'$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${APT_PACKAGES[@]}" 2>/dev/null || true)$'\n'
for p in "${APT_PACKAGES[@]}"; do
    [[ $status == *$'\n'"$p installed"$'\n'* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    [ "$(id -u)" = 0 ] || die "missing packages (${missing[*]}): run as root"
    say "installing ${missing[*]}"
    apt_update
    apt-get install -y -q -o DPkg::Lock::Timeout=600 "${APT_PACKAGES[@]}" </dev/null
fi

# ---------------------------------------------------------------------------------------------
# 2. Is the dependency root for this version of third_party/ already there?
ROOT=$("$HERE/deps-root.sh")
CACHE=$(dirname "$ROOT")
KEY=$(basename "$ROOT")
parts_complete() {
    local part
    for part in "${PARTS[@]}"; do
        [ -f "$ROOT/$part/.complete" ] || return 1
    done
}
if parts_complete; then
    touch "$ROOT/.last-used" 2>/dev/null || true
    say "dependencies up to date: $ROOT (${PARTS[*]})"
    exit 0
fi

[ "$(id -u)" = 0 ] || die "building the dependencies needs root (apt-get source, $CACHE)"
mkdir -p "$CACHE"
exec 9>"$CACHE/.lock"
if ! flock -n 9; then
    say "another setup is building in $CACHE, waiting for it"
    flock 9
fi
if parts_complete; then
    say "dependencies up to date: $ROOT (${PARTS[*]})"
    exit 0
fi

NPROC=$(nproc)
PAR=${VANTOR_DEPS_JOBS:-$((NPROC + 1))}
[ "$PAR" -ge 3 ] || PAR=3
MAKEJ=$NPROC
PARTIAL=$ROOT/.partial
SCRATCH=$CACHE/scratch-$KEY
LOGS=$SCRATCH/logs
SOURCES=$SCRATCH/sources
say "building dependencies into $ROOT ($NPROC cores, up to $PAR builds at once, -j$MAKEJ each)"

# Leftovers of interrupted runs (we hold the lock: nobody else is building here). Parts already
# complete stay.
rm -rf "$CACHE"/*.partial "$CACHE"/scratch-* "$PARTIAL"
TODO=()
for part in "${PARTS[@]}"; do
    [ -f "$ROOT/$part/.complete" ] && continue
    rm -rf "${ROOT:?}/$part"
    TODO+=("$part")
done
mkdir -p "$PARTIAL" "$LOGS" "$SOURCES"

declare -A PID_OF=() JOB_OF=() STARTED=() STATE=()
SUCCESS=0
cleanup() {
    local pid
    for pid in "${!JOB_OF[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${!JOB_OF[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ "$SUCCESS" != 1 ]; then
        if [ -d "$LOGS" ]; then
            rm -rf "$CACHE/failed-logs"
            cp -R "$LOGS" "$CACHE/failed-logs" 2>/dev/null && say "build logs kept in $CACHE/failed-logs" >&2
        fi
        rm -rf "$PARTIAL"
    fi
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# ---------------------------------------------------------------------------------------------
# 3. deb-src entries (copied from this machine's deb entries for the Debian release) and sources
DEBSRC_FILE=/etc/apt/sources.list.d/vantor-deb-src.sources
debsrc=$(python3 - <<'PY'
import glob, os, re
codename = ''
with open('/etc/os-release') as f:
    for line in f:
        if line.startswith('VERSION_CODENAME='):
            codename = line.split('=', 1)[1].strip().strip('"')
release = {codename, 'stable', 'testing', 'unstable', 'sid'} - {''}
def debian_suite(suite):
    return re.split(r'[-/]', suite, maxsplit=1)[0] in release
entries = []
for path in sorted(glob.glob('/etc/apt/sources.list.d/*.sources')):
    text = open(path).read()
    for para in re.split(r'\n[ \t]*\n', text):
        fields, key = {}, None
        for line in para.splitlines():
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            if line[0] in ' \t' and key:
                fields[key] += '\n' + line
                continue
            if ':' in line:
                key, value = line.split(':', 1)
                key = key.strip().lower()
                fields[key] = value.strip()
        types = fields.get('types', '').split()
        if 'deb' not in types or 'deb-src' in types or fields.get('enabled', 'yes').lower() == 'no':
            continue
        suites = [s for s in fields.get('suites', '').split() if debian_suite(s)]
        if not suites or not fields.get('uris'):
            continue
        signed = fields.get('signed-by', '')
        entries.append((fields['uris'].split(), suites, fields.get('components', '').split(),
                        signed if signed and '\n' not in signed else ''))
for path in ['/etc/apt/sources.list'] + sorted(glob.glob('/etc/apt/sources.list.d/*.list')):
    if not os.path.isfile(path):
        continue
    for line in open(path):
        line = line.split('#', 1)[0].strip()
        if not line.startswith('deb '):
            continue
        parts, opts = line.split()[1:], {}
        if parts and parts[0].startswith('['):
            raw = []
            while parts:
                p = parts.pop(0)
                raw.append(p)
                if p.endswith(']'):
                    break
            for kv in ' '.join(raw).strip('[]').split():
                if '=' in kv:
                    k, v = kv.split('=', 1)
                    opts[k.lower()] = v
        if len(parts) < 3 or not debian_suite(parts[1]):
            continue
        entries.append(([parts[0]], [parts[1]], parts[2:], opts.get('signed-by', '')))
out = []
for uris, suites, comps, signed in entries:
    stanza = ['Types: deb-src', 'URIs: ' + ' '.join(uris), 'Suites: ' + ' '.join(suites),
              'Components: ' + ' '.join(comps)]
    if signed:
        stanza.append('Signed-By: ' + signed)
    out.append('\n'.join(stanza))
print('# Written by the Vantor third_party/setup.sh: deb-src twins of this machine\'s Debian deb entries.\n')
print('\n\n'.join(out))
PY
)
grep -q '^Types: deb-src' <<<"$debsrc" || die "no Debian deb entries found in /etc/apt to derive deb-src entries from"
if [ ! -f "$DEBSRC_FILE" ] || [ "$(cat "$DEBSRC_FILE")" != "$debsrc" ]; then
    printf '%s\n' "$debsrc" > "$DEBSRC_FILE"
    say "wrote $DEBSRC_FILE, updating package lists"
    apt_update
elif [ -z "$(apt-cache showsrc zlib 2>/dev/null | head -n 1)" ]; then
    apt_update
fi

# Source package -> the build scripts that need it
SRC_PACKAGES=(openssl curl zlib libjpeg-turbo libpng1.6 tiff libmng openjpeg2 7zip giflib)
chown _apt:root "$SOURCES" 2>/dev/null || true
# fetch_source PKG: download the upstream tarball of the newest version of PKG that the archive
# still serves (a security update's version may lack the tarball there, e.g. zlib).
fetch_source() {
    local pkg=$1 v sorted=() i j tmp
    mapfile -t sorted < <(apt-cache showsrc "$pkg" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -u)
    for ((i = 0; i < ${#sorted[@]}; i++)); do
        for ((j = i + 1; j < ${#sorted[@]}; j++)); do
            if dpkg --compare-versions "${sorted[j]}" gt "${sorted[i]}"; then
                tmp=${sorted[i]}; sorted[i]=${sorted[j]}; sorted[j]=$tmp
            fi
        done
    done
    [ ${#sorted[@]} -gt 0 ] || { echo "apt-cache showsrc $pkg: no source package" >&2; return 1; }
    for v in "${sorted[@]}"; do
        if (cd "$SOURCES" && apt-get source -q --download-only --tar-only "$pkg=$v" </dev/null); then
            echo "$pkg $v" > "$SOURCES/$pkg.version"
            return 0
        fi
        rm -f "$SOURCES/${pkg}_"*
        echo "$pkg $v: not downloadable, trying an older version" >&2
    done
    return 1
}
say "downloading Debian sources: ${SRC_PACKAGES[*]}"
fetch_pids=()
for p in "${SRC_PACKAGES[@]}"; do
    fetch_source "$p" >"$LOGS/fetch-$p.log" 2>&1 9>&- &
    fetch_pids+=("$!:$p")
done
for e in "${fetch_pids[@]}"; do
    if ! wait "${e%%:*}"; then
        say "FAILED to download the source of ${e#*:}:" >&2
        tail -n 20 "$LOGS/fetch-${e#*:}.log" >&2
        exit 1
    fi
done
say "sources: $(cat "$SOURCES"/*.version | awk '{printf "%s%s %s", sep, $1, $2; sep=", "}')"

# ---------------------------------------------------------------------------------------------
# 4. Builds: one job per dependency and architecture, run in parallel as their inputs are ready.
declare -A NEEDS=(
    [curl]="zlib" [libpng]="zlib" [libtiff]="zlib libjpeg-turbo" [libmng]="zlib libjpeg-turbo"
)
todo() { [[ " ${TODO[*]} " == *" $1 "* ]]; }
ORDER=()
for dep in openssl curl zlib libjpeg-turbo libpng lzmasdk openjpeg libtiff libmng; do
    for t in "${TRIPLETS[@]}"; do
        if todo "$t"; then ORDER+=("$dep@$t"); fi
    done
done
if todo testdata; then ORDER+=("testdata"); fi
for j in "${ORDER[@]}"; do STATE[$j]=pending; done

ready() { # JOB: are the jobs it needs done?
    local job=$1 dep=${1%@*} t=${1#*@} n
    for n in ${NEEDS[$dep]:-}; do
        [ "${STATE[$n@$t]}" = done ] || return 1
    done
    return 0
}
start_job() {
    local job=$1 dep=${1%@*} t=${1#*@} log=$LOGS/${1/@/-}.log
    if [ "$job" = testdata ]; then
        setsid -w "$HERE/deps/testdata.sh" "$SOURCES" "$PARTIAL/testdata" "$SCRATCH/testdata" \
            >"$log" 2>&1 </dev/null 9>&- &
    else
        VANTOR_TRIPLET=$t VANTOR_PREFIX=$PARTIAL/$t VANTOR_SOURCES=$SOURCES \
        VANTOR_WORK=$SCRATCH/work/$dep-$t VANTOR_JOBS=$MAKEJ \
            setsid -w "$HERE/deps/$dep.sh" >"$log" 2>&1 </dev/null 9>&- &
    fi
    PID_OF[$job]=$!
    JOB_OF[$!]=$job
    STARTED[$job]=$(date +%s)
    STATE[$job]=running
    say "start  ${job/@/ }"
}

running=0
while :; do
    for j in "${ORDER[@]}"; do
        [ "$running" -lt "$PAR" ] || break
        if [ "${STATE[$j]}" = pending ] && ready "$j"; then
            start_job "$j"
            running=$((running + 1))
        fi
    done
    [ "$running" -gt 0 ] || break
    rc=0
    done_pid=
    wait -n -p done_pid || rc=$?
    [ -n "${done_pid:-}" ] && [ -n "${JOB_OF[$done_pid]:-}" ] || continue
    job=${JOB_OF[$done_pid]}
    unset "JOB_OF[$done_pid]"
    running=$((running - 1))
    took=$(($(date +%s) - STARTED[$job]))
    if [ "$rc" != 0 ]; then
        STATE[$job]=failed
        say "FAILED ${job/@/ } after $(fmt_time "$took") (exit $rc); end of its log:" >&2
        tail -n 40 "$LOGS/${job/@/-}.log" >&2
        exit 1
    fi
    STATE[$job]=done
    say "done   ${job/@/ } in $(fmt_time "$took")"
done
for j in "${ORDER[@]}"; do
    [ "${STATE[$j]}" = done ] || die "job $j never ran (unsatisfied dependency)"
done

# ---------------------------------------------------------------------------------------------
# 5. Finish the parts and move each in place.
{
    echo "# Debian source packages built into this root"
    cat "$SOURCES"/*.version
    echo "# toolchain"
    dpkg-query -W -f='${Package} ${Version}\n' mingw-w64 gcc-mingw-w64-x86-64-posix gcc-mingw-w64-i686-posix \
        libz-mingw-w64-dev cmake nasm 2>/dev/null || true
} > "$PARTIAL/VERSIONS.txt"
# Text files generated by the installs (pkg-config, CMake package files, *-config scripts) name the
# install prefix: point them at the final root.
{ grep -rlIZ --fixed-strings "$PARTIAL" "$PARTIAL" || true; } | xargs -0 -r sed -i "s|$PARTIAL|$ROOT|g"
for part in "${TODO[@]}"; do
    date -u +%Y-%m-%dT%H:%M:%SZ > "$PARTIAL/$part/.complete"
    mv -T "$PARTIAL/$part" "$ROOT/$part"
done
mv -f "$PARTIAL/VERSIONS.txt" "$ROOT/VERSIONS.txt"
rm -rf "$PARTIAL"
date -u +%Y-%m-%dT%H:%M:%SZ > "$ROOT/.last-used"
SUCCESS=1

# Roots of other third_party versions nobody used for two days.
for d in "$CACHE"/*; do
    name=$(basename "$d")
    [ -d "$d" ] && [[ $name =~ ^[0-9a-f]{16}$ ]] && [ "$name" != "$KEY" ] || continue
    if [ -z "$(find "$d" -maxdepth 1 -name .last-used -mmin -2880 2>/dev/null)" ]; then
        rm -rf "$d" && say "removed old root $d"
    fi
done
rm -rf "$CACHE/failed-logs"

say "dependencies built in $(fmt_time $(($(date +%s) - T0))): $ROOT (${TODO[*]})"
