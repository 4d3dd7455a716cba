# What the installer program's tests need beyond the folder's common set: the
# program's library, the engine's stand-in records and the executable itself,
# which the single-instance and shutdown tests start as real processes.
target_link_libraries(downloader_app_test_support PUBLIC vantor_app_program downloader_engine_test_support)
add_dependencies(downloader_app_test_support vantor_installer)
target_compile_definitions(downloader_app_test_support PUBLIC
  VANTOR_INSTALLER_EXE_W=L"Z:${VANTOR_INSTALLER_EXE}")

# The planted-DLL tests: a DLL that leaves a marker beside itself when it is
# loaded, and a probe that runs the program's DLL loads from a folder where
# copies of that DLL lie under the names of system DLLs.
add_library(vantor_planted_dll SHARED ${CMAKE_CURRENT_LIST_DIR}/fixtures/planted_dll.c)
set_target_properties(vantor_planted_dll PROPERTIES PREFIX "" OUTPUT_NAME vantor_planted)
target_link_libraries(vantor_planted_dll PRIVATE vantor_flags)
add_executable(vantor_dll_probe WIN32 ${CMAKE_CURRENT_LIST_DIR}/fixtures/dll_probe_main.cpp)
target_link_libraries(vantor_dll_probe PRIVATE vantor_app_program vantor_ui_controls vantor_utility)
target_link_options(vantor_dll_probe PRIVATE -municode)
add_dependencies(downloader_app_test_support vantor_planted_dll vantor_dll_probe)
target_compile_definitions(downloader_app_test_support PUBLIC
  VANTOR_PLANTED_DLL_W=L"Z:$<TARGET_FILE:vantor_planted_dll>"
  VANTOR_DLL_PROBE_W=L"Z:$<TARGET_FILE:vantor_dll_probe>")

# The import-table check over the installer of both architectures (the
# 32-bit one when tools/build.sh built it beside this build), and over a
# program with a static crypt32 import, which it must refuse.
add_executable(vantor_static_crypt32_import ${CMAKE_CURRENT_LIST_DIR}/fixtures/static_crypt32_import.c)
target_link_libraries(vantor_static_crypt32_import PRIVATE crypt32)
add_dependencies(downloader_app_test_support vantor_static_crypt32_import)
set(VANTOR_I686_INSTALLER_EXE ${CMAKE_BINARY_DIR}/../i686/downloader/app/program/VantorInstaller.exe
  CACHE FILEPATH "The 32-bit installer whose import table the tests check when it exists")
set(import_check ${CMAKE_CURRENT_LIST_DIR}/imports/check_static_imports.cmake)
foreach(row
    "installer_x86_64|${VANTOR_INSTALLER_EXE}|OFF|static imports, all known DLLs"
    "installer_i686|${VANTOR_I686_INSTALLER_EXE}|ON|static imports, all known DLLs"
    "refuses_a_static_crypt32|$<TARGET_FILE:vantor_static_crypt32_import>|OFF|not known DLLs: CRYPT32.dll\n")
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 program)
  list(GET fields 2 optional)
  list(GET fields 3 expected)
  add_test(NAME static_imports_${name}
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=${program} -DOPTIONAL=${optional}
            -P ${import_check})
  set_tests_properties(static_imports_${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${expected}" SKIP_REGULAR_EXPRESSION "^skipped: ")
endforeach()
