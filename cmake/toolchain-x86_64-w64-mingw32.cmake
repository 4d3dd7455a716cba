set(VANTOR_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Only the 64-bit build runs here; Wine has no 32-bit support on these machines.
# wine64, through a script that reports how a program ended (tools/wine-run.sh).
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh ABSOLUTE)
