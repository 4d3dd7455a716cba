# Sourced by common.sh (not a dependency of its own): pre-answered configure checks for cmake_build.
# A configure runs one compile, often with a link, per check; for curl and libtiff that costs more
# than building the library. The answers depend only on the toolchain, the library's sources and
# the options given, so they are kept per build script and triplet in
# configure-cache/SCRIPT-TRIPLET.cmake and handed to cmake as an initial cache (-C). The file
# carries a fingerprint of those inputs: when it does not match (another toolchain or source
# version, other options) it is ignored and every check runs as before.
# VANTOR_CONFIGURE_CACHE_WRITE=1 runs every check and (re)writes the file (configure-cache/README.md).

VANTOR_CONFIGURE_CACHES=$VANTOR_THIRD_PARTY/deps/configure-cache
CONFIGURE_ANSWERS_FILE=
CONFIGURE_FINGERPRINT=
CONFIGURE_PRELOAD=()

configure_answers_writing() { [ "${VANTOR_CONFIGURE_CACHE_WRITE:-0}" = 1 ]; }

# configure_fingerprint SOURCE_DIR OPTION...: a short hash of what the check answers depend on.
configure_fingerprint() {
    local src=$1 arch=${T%%-*}
    shift
    {
        printf '%s\n' "${@//"$VANTOR_PREFIX"/@PREFIX@}"
        dpkg-query -W -f='${Package} ${Version}\n' "gcc-mingw-w64-${arch//_/-}-posix" \
            "mingw-w64-${arch//_/-}-dev" libz-mingw-w64-dev cmake 2>&1
        sha256sum < "$VANTOR_TOOLCHAIN"
        (cd "$src" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
    } | sha256sum | cut -c1-16
}

# configure_answers_prepare SOURCE_DIR OPTION...: sets CONFIGURE_PRELOAD to the cmake arguments
# that preload this script's answers for $T, or to nothing when they are missing or stale.
configure_answers_prepare() {
    CONFIGURE_ANSWERS_FILE=$VANTOR_CONFIGURE_CACHES/$(basename "$0" .sh)-$T.cmake
    CONFIGURE_FINGERPRINT=$(configure_fingerprint "$@")
    CONFIGURE_PRELOAD=()
    if configure_answers_writing; then
        echo "running every configure check to rewrite $CONFIGURE_ANSWERS_FILE"
    elif [ ! -f "$CONFIGURE_ANSWERS_FILE" ]; then
        :
    elif grep -q "^set(VANTOR_CONFIGURE_FINGERPRINT $CONFIGURE_FINGERPRINT " "$CONFIGURE_ANSWERS_FILE"; then
        CONFIGURE_PRELOAD=(-C "$CONFIGURE_ANSWERS_FILE")
    else
        echo "$CONFIGURE_ANSWERS_FILE does not match this build (fingerprint $CONFIGURE_FINGERPRINT):" \
            "running every configure check" >&2
    fi
}

# configure_answers_record BUILD_DIR: in write mode, keep the check results of the finished configure.
# Kept: the answers of header, function, symbol, type-size and compiler-flag checks. Left to run
# every time: anything naming a library of the prefix (zlib, libjpeg) and anything holding a path.
configure_answers_record() {
    configure_answers_writing || return 0
    local build=$1 name value
    mkdir -p "$VANTOR_CONFIGURE_CACHES"
    {
        echo "# Configure check answers for $(basename "$CONFIGURE_ANSWERS_FILE" .cmake), written by VANTOR_CONFIGURE_CACHE_WRITE=1."
        echo "# Used only while the fingerprint below matches; see README.md beside this file."
        echo "set(VANTOR_CONFIGURE_FINGERPRINT $CONFIGURE_FINGERPRINT CACHE INTERNAL \"\")"
        sed -n -E 's/^([A-Za-z_][A-Za-z0-9_]*):INTERNAL=(.*)$/\1 \2/p' "$build/CMakeCache.txt" |
            grep -E '^(HAVE_|SIZEOF_|USE_|C_FLAG_|CXX_FLAG_|CMath_HAVE_)' |
            grep -Ev '^[^ ]*(ZLIB|LIBZ|JPEG)|[ ].*/' | LC_ALL=C sort |
            while read -r name value; do
                value=${value//\\/\\\\}
                value=${value//\"/\\\"}
                value=${value//\$/\\\$}
                printf 'set(%s "%s" CACHE INTERNAL "")\n' "$name" "$value"
            done
    } > "$CONFIGURE_ANSWERS_FILE"
    echo "configure answers written to $CONFIGURE_ANSWERS_FILE"
}
