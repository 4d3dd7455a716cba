# Third-party libraries. Header-only ones come from the distribution; the
# static libraries from third_party/setup.sh's prefix under VANTOR_DEPS_ROOT.
# Each becomes an interface target vantor::<name> carrying its include folder,
# the defines a static consumer needs and the system libraries it pulls in.

set(VANTOR_DEPS_PREFIX "${VANTOR_DEPS_ROOT}/${VANTOR_TRIPLET}")

# vantor_dependency(<name> LIBS <file.a...> [DEFINES ...] [SYSTEM ...] [DEPENDS ...])
function(vantor_dependency name)
  cmake_parse_arguments(ARG "" "" "LIBS;DEFINES;SYSTEM;DEPENDS" ${ARGN})
  set(paths)
  foreach(lib IN LISTS ARG_LIBS)
    set(path "${VANTOR_DEPS_PREFIX}/lib/${lib}")
    if(NOT EXISTS "${path}")
      message(STATUS "Dependency ${name} not available (${path} missing)")
      return()
    endif()
    list(APPEND paths "${path}")
  endforeach()
  # An imported library rather than an interface target listing the file:
  # only then does CMake keep a library before the ones it depends on (zlib
  # after both minizip and curl) on every link line.
  list(POP_FRONT paths location)
  add_library(vantor_dep_${name} STATIC IMPORTED GLOBAL)
  set_target_properties(vantor_dep_${name} PROPERTIES IMPORTED_LOCATION "${location}")
  target_include_directories(vantor_dep_${name} SYSTEM INTERFACE "${VANTOR_DEPS_PREFIX}/include")
  target_compile_definitions(vantor_dep_${name} INTERFACE ${ARG_DEFINES})
  target_link_libraries(vantor_dep_${name} INTERFACE ${paths} ${ARG_DEPENDS} ${ARG_SYSTEM})
  add_library(vantor::${name} ALIAS vantor_dep_${name})
endfunction()

if(VANTOR_DEPS_ROOT)
  vantor_dependency(zlib LIBS libz.a)
  vantor_dependency(minizip LIBS libminizip.a DEPENDS vantor::zlib)
  vantor_dependency(crypto LIBS libcrypto.a)
  vantor_dependency(curl LIBS libcurl.a DEFINES CURL_STATICLIB DEPENDS vantor::zlib
    SYSTEM ws2_32 winmm crypt32 bcrypt secur32 advapi32 normaliz)
  vantor_dependency(png LIBS libpng16.a DEPENDS vantor::zlib)
  vantor_dependency(jpeg LIBS libjpeg.a)
  vantor_dependency(tiff LIBS libtiff.a DEPENDS vantor::jpeg vantor::zlib)
  vantor_dependency(mng LIBS libmng.a DEFINES MNG_USE_SO DEPENDS vantor::jpeg vantor::zlib)
  vantor_dependency(openjpeg LIBS libopenjp2.a DEFINES OPJ_STATIC)
  vantor_dependency(lzma LIBS liblzmasdk.a)
endif()

# Header-only libraries from Debian packages (rapidjson-dev, libstb-dev). They
# sit in /usr/include, which a cross build must not search as a whole, so they
# are exposed through a folder holding just links to them.
set(VANTOR_HEADER_ONLY_DIR "${CMAKE_BINARY_DIR}/header-only")
file(MAKE_DIRECTORY "${VANTOR_HEADER_ONLY_DIR}")
foreach(library rapidjson stb)
  if(NOT EXISTS "${VANTOR_HEADER_ONLY_DIR}/${library}")
    file(CREATE_LINK /usr/include/${library} "${VANTOR_HEADER_ONLY_DIR}/${library}" SYMBOLIC)
  endif()
  add_library(vantor_dep_${library} INTERFACE)
  target_include_directories(vantor_dep_${library} SYSTEM INTERFACE "${VANTOR_HEADER_ONLY_DIR}")
  add_library(vantor::${library} ALIAS vantor_dep_${library})
endforeach()

if(VANTOR_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
endif()
