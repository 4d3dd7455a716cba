#!/usr/bin/env bash
# Configures and builds the project for both architectures:
#   build/x86_64  the build that runs (under Wine) and is tested here
#   build/i686    the shipped 32-bit installer; compiled and linked only, and
#                 without the test programs, which cannot run here
# Usage: tools/build.sh [extra cmake -D options...]
#   VANTOR_BUILD_ARCHES   the architectures to build (default "x86_64 i686")
#   VANTOR_BUILD_TARGETS  the targets to build (default: all)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps=$(bash "$root/third_party/deps-root.sh")
jobs=${VANTOR_JOBS:-$(nproc)}
mkdir -p "$root/build"

targets=()
for target in ${VANTOR_BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done

for arch in ${VANTOR_BUILD_ARCHES:-x86_64 i686}; do
  dir="$root/build/$arch"
  tests=ON
  [ "$arch" = i686 ] && tests=OFF
  echo "== build $arch"
  # Optimised, without debug information: a test program's start under Wine
  # costs a third as much when its file is not ten times the size, and the
  # suite starts thousands of them.
  cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DVANTOR_DEPS_ROOT="$deps" \
    -DVANTOR_WERROR=ON \
    -DVANTOR_BUILD_TESTS=$tests \
    "$@" >"$root/build/configure-$arch.log" 2>&1 \
    || { cat "$root/build/configure-$arch.log"; exit 1; }
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
done
