# The window tests of downloader/app/main link the main window.
if(TARGET downloader_app_test_support)
  target_link_libraries(downloader_app_test_support PUBLIC vantor_app_main)
endif()
