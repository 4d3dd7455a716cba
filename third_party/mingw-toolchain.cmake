# CMake toolchain for the dependency builds: mingw-w64 (posix thread model) cross compilers.
# The target triplet and the install prefix come from the cache variables
# VANTOR_TRIPLET / VANTOR_PREFIX or, failing that, from the environment variables of the same name.

if(NOT VANTOR_TRIPLET)
  set(VANTOR_TRIPLET "$ENV{VANTOR_TRIPLET}")
endif()
if(NOT VANTOR_TRIPLET)
  set(VANTOR_TRIPLET "x86_64-w64-mingw32")
endif()
if(NOT VANTOR_PREFIX)
  set(VANTOR_PREFIX "$ENV{VANTOR_PREFIX}")
endif()
# try_compile() projects re-read this file: hand the values down to them.
set(ENV{VANTOR_TRIPLET} "${VANTOR_TRIPLET}")
set(ENV{VANTOR_PREFIX} "${VANTOR_PREFIX}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTOR_TRIPLET VANTOR_PREFIX)

set(CMAKE_SYSTEM_NAME Windows)
if(VANTOR_TRIPLET MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR X86)
endif()

set(CMAKE_C_COMPILER   ${VANTOR_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTOR_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${VANTOR_TRIPLET}-windres)
set(CMAKE_AR           /usr/bin/${VANTOR_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       /usr/bin/${VANTOR_TRIPLET}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${VANTOR_TRIPLET})
if(VANTOR_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${VANTOR_PREFIX}")
endif()
# Libraries, headers and packages come from the target roots only; programs (awk, perl, nasm, ...) from the host.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
