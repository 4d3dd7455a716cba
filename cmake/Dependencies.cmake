# Third-party libraries: header-only ones and zlib from the distribution, the
# rest from the static builds of third_party/setup.sh under VANTOR_DEPS_ROOT.

find_library(VANTOR_ZLIB_LIBRARY NAMES libz.a REQUIRED)
add_library(vantor_zlib INTERFACE)
target_link_libraries(vantor_zlib INTERFACE ${VANTOR_ZLIB_LIBRARY})

if(VANTOR_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
endif()
