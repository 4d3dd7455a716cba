#!/usr/bin/env bash
# Decodes folders of image files with the image library of this checkout and
# of other git refs, and reports what changed: verdict, picture, processor
# time and peak memory, file by file (see tools/compare/README.md).
# Usage: tools/compare/compare_builds.sh [-j JOBS] [-t SECONDS] [-o TABLE] REF... FOLDER...
#   REF      a git ref to compare this checkout with (an argument that is not
#            a folder)
#   FOLDER   a folder whose files (recursively) are decoded
#   -j       decodes at a time (default: half the processors)
#   -t       a decode running longer is ended and reported (default 120)
#   -o       where the full table goes (default build/compare/table.md)
# The summary (markdown) goes to stdout. Exit status 0 when the comparison
# ran, whatever it found.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here=$root/tools/compare
jobs=$(( $(nproc) / 2 ))
[ "$jobs" -ge 1 ] || jobs=1
timeout=120
table=$root/build/compare/table.md

while getopts "j:t:o:" option; do
  case $option in
    j) jobs=$OPTARG ;;
    t) timeout=$OPTARG ;;
    o) table=$OPTARG ;;
    *) sed -n '2,14p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

refs=()
folders=()
for argument in "$@"; do
  if [ -d "$argument" ]; then
    folders+=("$(cd "$argument" && pwd)")
  elif git -C "$root" rev-parse --verify --quiet "$argument^{commit}" >/dev/null; then
    refs+=("$argument")
  else
    echo "compare_builds: $argument is neither a folder nor a git ref" >&2
    exit 2
  fi
done
if [ ${#refs[@]} -eq 0 ] || [ ${#folders[@]} -eq 0 ]; then
  sed -n '2,14p' "$0" >&2
  exit 2
fi

started=$(date +%s)
work=$root/build/compare
mkdir -p "$work"
build_options=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  "-DVANTOR_COMPARE_TEST_SUPPORT=$root/tests/image")

# The dependency cache a checkout builds against: the machine's when it holds
# the root of the checkout's third_party/, else one under build/compare/,
# built by the checkout's own setup.sh (x86_64) the first time.
dependency_cache_for() {
  local checkout=$1
  if [ -d "$(bash "$checkout/third_party/deps-root.sh")/x86_64-w64-mingw32" ]; then
    echo "${VANTOR_DEPS_CACHE:-/var/cache/vantor-deps}"
    return
  fi
  local own=$work/deps
  if [ ! -d "$(VANTOR_DEPS_CACHE=$own bash "$checkout/third_party/deps-root.sh")/x86_64-w64-mingw32" ]; then
    echo "== dependencies of $checkout into $own" >&2
    VANTOR_DEPS_CACHE=$own VANTOR_DEPS_JOBS=${VANTOR_JOBS:-3} \
      bash "$checkout/third_party/setup.sh" x86_64-w64-mingw32 >"$work/deps-$(basename "$checkout").log" 2>&1 || {
        tail -40 "$work/deps-$(basename "$checkout").log" >&2
        return 1
      }
  fi
  echo "$own"
}

# Builds decode_report in a checkout; its path goes to stdout.
build_decode_report() {
  local checkout=$1 cache
  echo "== decode_report in $checkout" >&2
  cache=$(dependency_cache_for "$checkout")
  VANTOR_DEPS_CACHE=$cache VANTOR_JOBS=${VANTOR_JOBS:-3} VANTOR_BUILD_ARCHES=x86_64 VANTOR_BUILD_TARGETS=decode_report \
    bash "$checkout/tools/build.sh" "${build_options[@]}" >"$work/build-$(basename "$checkout").log" 2>&1 || {
      tail -40 "$work/build-$(basename "$checkout").log" >&2
      return 1
    }
  echo "$checkout/build/x86_64/tools/compare/decode_report.exe"
}

# A worktree of the ref under build/compare/, with this checkout's tool in it.
prepare_ref_checkout() {
  local ref=$1 commit checkout
  commit=$(git -C "$root" rev-parse --short=12 "$ref^{commit}")
  checkout=$work/ref-$commit
  if [ ! -d "$checkout" ]; then
    git -C "$root" worktree add --detach "$checkout" "$commit" >&2
  fi
  rm -rf "$checkout/tools/compare"
  cp -r "$here" "$checkout/tools/compare"
  if ! grep -qx 'add_subdirectory(tools/compare)' "$checkout/CMakeLists.txt"; then
    echo 'add_subdirectory(tools/compare)' >>"$checkout/CMakeLists.txt"
  fi
  echo "$checkout"
}

builds=()
for ref in "${refs[@]}"; do
  checkout=$(prepare_ref_checkout "$ref")
  exe=$(build_decode_report "$checkout")
  # The label names files too.
  builds+=("${ref//[^A-Za-z0-9._-]/_}=$exe")
done
exe=$(build_decode_report "$root")
builds+=("current=$exe")
built=$(date +%s)

run=$work/run
rm -rf "$run"
mkdir -p "$run"
# Recipes, notes and the reference pictures ImageMagick wrote beside a
# fixture are not pictures the app is given.
find "${folders[@]}" -type f \
  ! -name '*.sh' ! -name '*.py' ! -name '*.md' ! -name '*.txt' ! -name '*.pam' ! -name '*.cmake' \
  ! -name '.stamp' | sort -u >"$run/files"
echo "== $(wc -l <"$run/files") files, ${#builds[@]} builds, $jobs at a time" >&2
bash "$root/tools/wine-session.sh" bash "$here/run_decodes.sh" "$jobs" "$timeout" "$run/files" "$run" "${builds[@]}"
finished=$(date +%s)

labels=()
for build in "${builds[@]}"; do
  labels+=("${build%%=*}=$run")
done
mkdir -p "$(dirname "$table")"
echo "Built in $((built - started)) s, decoded in $((finished - built)) s." 
python3 "$here/compare_report.py" "$table" "$((finished - built))" "$root" "${labels[@]}"
