# Sourced by the per-dependency build scripts beside it.
# Environment set by setup.sh:
#   VANTOR_TRIPLET  x86_64-w64-mingw32 or i686-w64-mingw32
#   VANTOR_PREFIX   install prefix for that triplet (include/, lib/)
#   VANTOR_SOURCES  directory holding the Debian source tarballs (NAME_VERSION.orig.tar.*)
#   VANTOR_WORK     scratch directory of this job (deleted afterwards)
#   VANTOR_JOBS     parallel compile jobs for this build
set -euo pipefail

: "${VANTOR_TRIPLET:?}" "${VANTOR_PREFIX:?}" "${VANTOR_SOURCES:?}" "${VANTOR_WORK:?}"
VANTOR_JOBS=${VANTOR_JOBS:-$(nproc)}
VANTOR_THIRD_PARTY=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VANTOR_TOOLCHAIN=$VANTOR_THIRD_PARTY/mingw-toolchain.cmake
export VANTOR_TRIPLET VANTOR_PREFIX

T=$VANTOR_TRIPLET
CC=$T-gcc-posix
CXX=$T-g++-posix
AR=$T-ar
RANLIB=$T-ranlib
RC=$T-windres
CFLAGS="-O2"
export CC CXX AR RANLIB RC

# pkg-config must only ever see the target prefix.
export PKG_CONFIG_LIBDIR=$VANTOR_PREFIX/lib/pkgconfig
export PKG_CONFIG_PATH=
unset CPATH C_INCLUDE_PATH CPLUS_INCLUDE_PATH LIBRARY_PATH

mkdir -p "$VANTOR_PREFIX/include" "$VANTOR_PREFIX/lib" "$VANTOR_WORK"

# extract SOURCE_PACKAGE DIR: unpack the package's upstream tarball into DIR (top folder stripped).
extract() {
    local pkg=$1 dir=$2 tarball
    tarball=$(find "$VANTOR_SOURCES" -maxdepth 1 -name "${pkg}_*.orig.tar.*" ! -name '*.asc' | sort | tail -n 1)
    [ -n "$tarball" ] || { echo "no source tarball for $pkg in $VANTOR_SOURCES" >&2; return 1; }
    rm -rf "$dir"
    mkdir -p "$dir"
    tar -xf "$tarball" -C "$dir" --strip-components=1 --no-same-owner
}

source "$VANTOR_THIRD_PARTY/deps/configure-answers.sh"

# cmake_build SOURCE_DIR [extra cmake args...]: configure, build and install a CMake project
# as a static Release build into $VANTOR_PREFIX.
cmake_build() {
    local src=$1
    shift
    local build=$VANTOR_WORK/build
    local options=(
        -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
        -DCMAKE_INSTALL_PREFIX="$VANTOR_PREFIX"
        -DCMAKE_PREFIX_PATH="$VANTOR_PREFIX"
        -DBUILD_SHARED_LIBS=OFF
        -DBUILD_TESTING=OFF
        -DZLIB_LIBRARY="$VANTOR_PREFIX/lib/libz.a"
        -DZLIB_INCLUDE_DIR="$VANTOR_PREFIX/include"
        "$@"
    )
    configure_answers_prepare "$src" "${options[@]}"
    rm -rf "$build"
    cmake "${CONFIGURE_PRELOAD[@]}" -S "$src" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$VANTOR_TOOLCHAIN" \
        -DVANTOR_TRIPLET="$VANTOR_TRIPLET" \
        -DVANTOR_PREFIX="$VANTOR_PREFIX" \
        "${options[@]}"
    configure_answers_record "$build"
    cmake --build "$build" -j "$VANTOR_JOBS"
    cmake --install "$build"
}

# The zlib that every consumer links: Debian's mingw build, copied into the prefix by setup.sh.
zlib_lib() { echo "$VANTOR_PREFIX/lib/libz.a"; }

# static_lib OUTPUT.a SOURCE_DIR "COMPILE FLAGS" FILE.c...: compile C files of one folder
# in parallel and archive them into OUTPUT.a.
static_lib() {
    local out=$1 srcdir=$2 flags=$3
    shift 3
    local objdir=$VANTOR_WORK/obj-$(basename "$out" .a) f objs=()
    rm -rf "$objdir"
    mkdir -p "$objdir"
    for f in "$@"; do objs+=("${f%.c}.o"); done
    {
        printf 'vpath %%.c %s\n' "$srcdir"
        printf 'OBJS := %s\n' "${objs[*]}"
        printf 'lib.a: $(OBJS)\n\trm -f $@\n\t%s rcs $@ $^\n' "$AR"
        printf '%%.o: %%.c\n\t%s %s -c $< -o $@\n' "$CC" "$flags"
    } > "$objdir/Makefile"
    make -C "$objdir" -j "$VANTOR_JOBS" lib.a
    install -m 0644 "$objdir/lib.a" "$out"
}
