# What the installer program's tests need beyond the folder's common set: the
# program's library, the engine's stand-in records and the executable itself,
# which the single-instance and shutdown tests start as real processes.
target_link_libraries(downloader_app_test_support PUBLIC vantor_app_program downloader_engine_test_support)
add_dependencies(downloader_app_test_support vantor_installer)
target_compile_definitions(downloader_app_test_support PUBLIC
  VANTOR_INSTALLER_EXE_W=L"Z:${VANTOR_INSTALLER_EXE}")
