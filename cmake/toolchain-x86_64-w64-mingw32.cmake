set(VANTOR_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Only the 64-bit build runs here; Wine has no 32-bit support on these machines.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
