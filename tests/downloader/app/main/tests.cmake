# The main window's tests link its library; the folder's other tests do not mind.
if(TARGET downloader_app_test_support)
  target_link_libraries(downloader_app_test_support PUBLIC vantor_app_main)
endif()
