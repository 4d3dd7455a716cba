# Build flags and the helpers that turn a folder into a library or a set of
# test executables. Folders glob their own sources so that adding a file never
# needs an edit elsewhere.

add_library(vantor_flags INTERFACE)
target_compile_definitions(vantor_flags INTERFACE
  UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
  _WIN32_WINNT=0x0601 WINVER=0x0601)
# A unity batch is large enough that the compiler would stop tracking columns,
# and with them the misleading-indentation warning, part-way through it.
target_compile_options(vantor_flags INTERFACE
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -flarge-source-files>
  $<$<AND:$<BOOL:${VANTOR_WERROR}>,$<COMPILE_LANGUAGE:C,CXX>>:-Werror>)
target_include_directories(vantor_flags INTERFACE ${PROJECT_SOURCE_DIR})
# Static C and C++ run-times: the executables import system DLLs only.
target_link_options(vantor_flags INTERFACE -static -static-libgcc -static-libstdc++)

# The headers most library sources include, windows.h first, which alone
# costs a few seconds of compiler time per source. They are precompiled once
# per build by a target of their own and reused by every library: the
# libraries share vantor_flags, and what else they define (CURL_STATICLIB,
# OPJ_STATIC, ...) is nothing these headers read, so one precompiled header
# stays valid for all of them (-Winvalid-pch would say otherwise).
# vantor_add_library_pch(<name> [<compile options...>])
# A target that precompiles that header with vantor_flags and <compile options>,
# for the libraries compiled with the same options to reuse.
function(vantor_add_library_pch name)
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/library_pch.cpp)
  target_link_libraries(${name} PRIVATE vantor_flags)
  target_compile_options(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/pch/library_pch.h>")
endfunction()
vantor_add_library_pch(vantor_library_pch)

# vantor_use_library_pch(<target>)
# <target>'s C++ sources start with the libraries' precompiled header.
function(vantor_use_library_pch target)
  target_precompile_headers(${target} REUSE_FROM vantor_library_pch)
endfunction()

# vantor_add_library(<name> <folder> [LIBS <targets...>] [PLAIN_FOLDERS <subfolders...>])
# A static library of every .cpp/.c inside <folder> and its subfolders.
# Sources in PLAIN_FOLDERS (relative to <folder>) include no Windows header
# and few standard ones: they compile without the precompiled header, which
# takes them longer to load than their own includes take to parse.
function(vantor_add_library name folder)
  cmake_parse_arguments(ARG "" "" "LIBS;PLAIN_FOLDERS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
    ${PROJECT_SOURCE_DIR}/${folder}/*.c
    ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT sources)
    # A folder that holds no sources yet is an interface library, so that
    # whatever links it already builds.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE vantor_flags ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(${name} PUBLIC vantor_flags ${ARG_LIBS})
  vantor_use_library_pch(${name})
  foreach(plain IN LISTS ARG_PLAIN_FOLDERS)
    set(plain_sources ${sources})
    list(FILTER plain_sources INCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${folder}/${plain}/")
    set_source_files_properties(${plain_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
endfunction()

# Paths that tests use at run time, in the form a Windows program under Wine
# understands (drive Z: maps the Unix root).
set(VANTOR_SOURCE_DIR_W "Z:${PROJECT_SOURCE_DIR}")
set(VANTOR_DEPS_TESTDATA_W "Z:${VANTOR_DEPS_ROOT}/testdata")
# The decoders' further test files from Debian source packages (third_party/testdata/fetch.sh).
execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/third_party/testdata/root.sh
  OUTPUT_VARIABLE VANTOR_EXTRA_TESTDATA OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(VANTOR_EXTRA_TESTDATA_W "Z:${VANTOR_EXTRA_TESTDATA}")
# The stand-in emulator and console tool (tools/installer_standin).
set(VANTOR_STANDIN_TOOLS_W "Z:${CMAKE_BINARY_DIR}/tools/installer_standin")

# What a test's source mentions when it uses the IPC window class or starts,
# finds or kills the emulator's processes; a test that depends on other
# machine-wide state the install road writes (the product's registry key, the
# desktop) says so with a comment naming "the installer session".
set(VANTOR_INSTALLER_SESSION_PATTERN
  "the installer session|window_ipc\\.h|2266E930-7040-4A6B-B7C8-E44663785cdd|installer_standin|checkMainExe|killMainExe|killRunningPlayers|isMainExeRunning|runPlayer|startInstallPlayer|EmulatorStarter")

# What a test's source mentions when it drives the X session's one mouse and
# keyboard (xdotool), needs its window to keep the keyboard focus (it says so
# with a comment naming "the session's keyboard focus") or reads back from the
# X screen what no other test's window may cover (a comment naming "the
# session's screen"): such tests run one at a time, in a Wine session and X
# display of their own.
set(VANTOR_X_INPUT_PATTERN "xdotool|XdoTool|UnixCommand|the session's keyboard focus|the session's screen")

# Through a precompiled header GCC 12 no longer keeps the bounds warnings
# quiet that it raises inside the system's <wchar.h> when it inlines a wide
# string built from a short literal; they are false there. The tests, which
# use precompiled headers, do without those two warnings (linked after
# vantor_flags, so that -Wall does not bring them back).
add_library(vantor_test_flags INTERFACE)
# The tests' own code is compiled at -O1, the code under test keeps the build's
# level: a GoogleTest source takes about half the compiler time at -O1, and
# what a test runs of its own is set-up and comparison, not the hot loops.
target_compile_options(vantor_test_flags INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds -Wno-stringop-overread>
  $<$<CONFIG:Release>:-O1>)

# vantor_session_rule(<out var> <tests> <resource> <locks>)
# The lines of a test include file (read by ctest) that make <tests> take one
# <resource> each when ctest hands them out (tools/input-session.sh and
# tools/ctest-retry.sh, which then set VANTOR_CTEST_RESOURCES) and else hold
# <locks>, one at a time; the longest of them start first
# (cmake/VantorTestCosts.cmake). They carry the label <resource>
# (ctest -L <resource> runs them).
function(vantor_session_rule out tests resource locks)
  string(CONCAT rule
    "  set_tests_properties(${tests} PROPERTIES LABELS ${resource})\n"
    "  if(DEFINED ENV{VANTOR_CTEST_RESOURCES})\n"
    "    set_tests_properties(${tests} PROPERTIES RESOURCE_GROUPS ${resource}:1)\n"
    "  else()\n"
    "    set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK \"${locks}\")\n"
    "  endif()\n"
    "  include(${PROJECT_SOURCE_DIR}/cmake/VantorTestCosts.cmake)\n"
    "  vantor_set_chain_costs(\"${PROJECT_SOURCE_DIR}/tests/measured_seconds.txt\"\n"
    "    \"${CMAKE_BINARY_DIR}/Testing/Temporary/CTestCostData.txt\" ${tests})\n")
  set(${out} "${rule}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/VantorSuiteTests.cmake)

# vantor_add_tests(<folder> [LIBS <targets...>])
# The tests of tests/<folder>/**/*_test.cpp, linked into a few GoogleTest
# programs rather than one per file: linking a static Windows program is the
# slow step of the build. Files that need the same machine-wide resources
# (the patterns above) share a program, whose tests then all take those locks;
# the rest share one program without locks. Helpers in tests/<folder>/support/
# (and tests/support/) become one static library per folder.
# The programs of a folder are listed in the global property
# VANTOR_TEST_PROGRAMS_<folder with "/" as "_">.
function(vantor_add_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*_test.cpp)
  list(FILTER tests EXCLUDE REGEX "/tests/${folder}/(support|fixtures)/")
  file(GLOB support CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/support/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/${folder}/support/*.cpp)
  string(REPLACE "/" "_" prefix ${folder})
  # The helpers are compiled once per folder, not once per test program.
  set(support_target ${prefix}_test_support)
  add_library(${support_target} STATIC ${support})
  target_link_libraries(${support_target} PUBLIC vantor_flags ${ARG_LIBS} GTest::gtest GTest::gmock)
  # Tests in subfolders include their folder's helpers as "support/...".
  target_include_directories(${support_target} PUBLIC ${PROJECT_SOURCE_DIR}/tests/${folder})
  target_compile_definitions(${support_target} PUBLIC
    VANTOR_SOURCE_DIR_W=L"${VANTOR_SOURCE_DIR_W}"
    VANTOR_DEPS_TESTDATA_W=L"${VANTOR_DEPS_TESTDATA_W}"
    VANTOR_EXTRA_TESTDATA_W=L"${VANTOR_EXTRA_TESTDATA_W}"
    VANTOR_STANDIN_TOOLS_W=L"${VANTOR_STANDIN_TOOLS_W}")
  # Precompiled once per folder and reused by its programs.
  target_precompile_headers(${support_target} PUBLIC
    "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/tests/support/test_pch.h>")
  target_link_libraries(${support_target} PUBLIC vantor_test_flags)

  # Some things are machine-wide: the IPC window's class name, fixed by the
  # product installer, the emulator's process names, which the engine looks
  # for and kills, and the X session's one keyboard and mouse. Tests that
  # reach them would see each other's windows, processes or input, so they
  # never run in parallel.
  set(groups)
  foreach(test_source IN LISTS tests)
    file(READ ${test_source} source_text)
    # A phrase may be wrapped over two comment lines.
    string(REGEX REPLACE "[ \t\r]*\n[ \t]*(// ?)?" " " source_text "${source_text}")
    # The program's name: <prefix>[_session][_input]_tests.
    set(group "${prefix}")
    if(source_text MATCHES "${VANTOR_INSTALLER_SESSION_PATTERN}")
      string(APPEND group "_session")
    endif()
    if(source_text MATCHES "${VANTOR_X_INPUT_PATTERN}")
      string(APPEND group "_input")
    endif()
    list(APPEND groups "${group}")
    list(APPEND sources_of_${group} ${test_source})
  endforeach()
  list(REMOVE_DUPLICATES groups)

  set(programs)
  foreach(group IN LISTS groups)
    set(target ${group}_tests)
    add_executable(${target} ${sources_of_${group}})
    target_link_libraries(${target} PRIVATE ${support_target} GTest::gtest_main)
    target_precompile_headers(${target} REUSE_FROM ${support_target})
    list(APPEND programs ${target})
    set(locks)
    if(group MATCHES "_session(_input)?$")
      list(APPEND locks installer_session)
    endif()
    if(group MATCHES "_input$")
      list(APPEND locks x_input)
    endif()
    if(CMAKE_CROSSCOMPILING_EMULATOR AND group MATCHES "_input$")
      # Tests that drive the mouse and keyboard or need the keyboard focus run
      # in a Wine session on a display of their own (tools/input-session.sh),
      # where no other test's window takes the focus from them.
      set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
        "bash;${PROJECT_SOURCE_DIR}/tools/run-in-input-session.sh;${CMAKE_CROSSCOMPILING_EMULATOR}")
    endif()
    if(CMAKE_CROSSCOMPILING_EMULATOR)
      vantor_add_gtest_program_tests(${target})
      if(locks)
        # The locks are set once the program's suites are known, by a file
        # ctest reads after the one that lists them.
        set(locks_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_locks.cmake)
        if(group MATCHES "_input$")
          # Tests that drive the input take an input session when ctest hands
          # them out: a session is a Wine server, prefix and X display of its
          # own, so its one test shares no machine-wide state with any other.
          vantor_session_rule(lock_rule "\${${target}_TESTS}" input_session "${locks}")
        else()
          set(lock_rule "  set_tests_properties(\${${target}_TESTS} PROPERTIES RESOURCE_LOCK \"${locks}\")\n")
        endif()
        file(WRITE ${locks_file}
          "if(${target}_TESTS)\n"
          "${lock_rule}"
          "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${locks_file})
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY VANTOR_TEST_PROGRAMS_${prefix} ${programs})
endfunction()
