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
target_link_libraries(vantor_dll_probe PRIVATE vantor_ui_controls vantor_utility)
target_link_options(vantor_dll_probe PRIVATE -municode)
add_dependencies(downloader_app_test_support vantor_planted_dll vantor_dll_probe)
target_compile_definitions(downloader_app_test_support PUBLIC
  VANTOR_PLANTED_DLL_W=L"Z:$<TARGET_FILE:vantor_planted_dll>"
  VANTOR_DLL_PROBE_W=L"Z:$<TARGET_FILE:vantor_dll_probe>")
