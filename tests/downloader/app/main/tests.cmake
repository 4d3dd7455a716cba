# The main window's tests link its library; the folder's other tests do not mind.
if(TARGET downloader_app_test_support)
  target_link_libraries(downloader_app_test_support PUBLIC vantor_app_main)
endif()
# The progress roads install the stand-in product installer's signed and unsigned builds.
if(TARGET downloader_app_test_support AND TARGET installer_standin_packages)
  add_dependencies(downloader_app_test_support installer_standin_packages)
endif()
