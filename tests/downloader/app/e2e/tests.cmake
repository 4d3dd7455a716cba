# End-to-end tests: the installer program under Wine, driven like a user with
# real input (xdotool) against the service stand-in and the stand-in product
# installer (installer_e2e.py says what each scenario does). Every test runs in
# its own Wine prefix, X display and stand-in, so they share no registry,
# install folder, log, window focus or pointer with any other test. When ctest
# hands out the scenarios' slots (tools/input-session.sh, a few by the core
# count) that many run at once, else one at a time; beside the other tests.
if(NOT TARGET vantor_installer OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

set(e2e_dir ${PROJECT_SOURCE_DIR}/tests/downloader/app/e2e)
set(e2e_packages ${CMAKE_BINARY_DIR}/tools/installer_standin)
add_custom_target(installer_e2e_programs ALL DEPENDS vantor_installer installer_standin_packages vantor_planted_dll)

set(e2e_tests)
foreach(scenario sound game_apk game_xapk routes_fail_retry installer_error quit_during_download
                 second_instance emulator_running broken_skin hostile_names config_redirect_loop
                 config_endless package_redirect_loop planted_files)
  add_test(NAME installer_e2e_${scenario}
    COMMAND env -u DISPLAY -u XAUTHORITY bash ${PROJECT_SOURCE_DIR}/tools/wine-session.sh
            bash ${PROJECT_SOURCE_DIR}/tools/standin/with-standin.sh
            ${VANTOR_SKIN_PYTHON} ${e2e_dir}/installer_e2e.py --exe $<TARGET_FILE:vantor_installer>
            --planted-dll $<TARGET_FILE:vantor_planted_dll> ${scenario})
  set_tests_properties(installer_e2e_${scenario} PROPERTIES
    TIMEOUT 600
    # Each scenario's stand-in serves a root of its own (an empty value makes
    # with-standin.sh create one), so a scenario may change what it serves.
    ENVIRONMENT "VANTOR_TEST_CHAIN_DIR=${VANTOR_TEST_CHAIN_DIR};VANTOR_STANDIN_PACKAGES=${e2e_packages};VANTOR_STANDIN_ROOT="
    PASS_REGULAR_EXPRESSION "\\] passed"
    FAIL_REGULAR_EXPRESSION "FAILED")
  list(APPEND e2e_tests installer_e2e_${scenario})
endforeach()
# The slots or the lock are chosen when ctest reads the tests (by the file
# below), and the longest scenarios start first.
set(e2e_rules ${CMAKE_CURRENT_BINARY_DIR}/installer_e2e_slots.cmake)
vantor_session_rule(e2e_rule "${e2e_tests}" e2e_scenario installer_e2e)
file(WRITE ${e2e_rules} "${e2e_rule}")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${e2e_rules})
