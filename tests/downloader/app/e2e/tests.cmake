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

# The scenarios are written into a file ctest reads, ahead of the file with
# their slots: ctest reads every include file before the tests a directory adds
# itself, so slots set on tests added here would find no test to set.
# Each on a virtual display of its own, where Wine places the windows itself
# (tools/wine-session.sh).
set(e2e_command env -u DISPLAY -u XAUTHORITY VANTOR_WINE_PLACES_WINDOWS=1 bash ${PROJECT_SOURCE_DIR}/tools/wine-session.sh
    bash ${PROJECT_SOURCE_DIR}/tools/standin/with-standin.sh
    ${VANTOR_SKIN_PYTHON} ${e2e_dir}/installer_e2e.py --exe $<TARGET_FILE:vantor_installer>
    --planted-dll $<TARGET_FILE:vantor_planted_dll>)
set(e2e_arguments)
foreach(argument IN LISTS e2e_command)
  string(APPEND e2e_arguments " [==[${argument}]==]")
endforeach()
# Each scenario's stand-in serves a root of its own (an empty value makes
# with-standin.sh create one), so a scenario may change what it serves.
# The stand-in notes which windows were on the screen as each report arrived.
set(e2e_environment "VANTOR_TEST_CHAIN_DIR=${VANTOR_TEST_CHAIN_DIR};VANTOR_STANDIN_PACKAGES=${e2e_packages};VANTOR_STANDIN_ROOT=;VANTOR_STANDIN_RECORD_WINDOWS=1")

set(e2e_tests)
set(e2e_definitions)
foreach(scenario sound game_apk game_xapk routes_fail_retry installer_error quit_during_download quit_start_page
                 second_instance emulator_running broken_skin hostile_names game_too_large config_redirect_loop
                 config_endless package_redirect_loop planted_files)
  set(test installer_e2e_${scenario})
  string(APPEND e2e_definitions
    "add_test([==[${test}]==]${e2e_arguments} [==[${scenario}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES TIMEOUT 600\n"
    "  ENVIRONMENT [==[${e2e_environment}]==]\n"
    "  PASS_REGULAR_EXPRESSION [==[\\] passed]==] FAIL_REGULAR_EXPRESSION [==[FAILED]==])\n")
  list(APPEND e2e_tests ${test})
endforeach()
set(e2e_definitions_file ${CMAKE_CURRENT_BINARY_DIR}/installer_e2e_tests.cmake)
file(GENERATE OUTPUT ${e2e_definitions_file} CONTENT "${e2e_definitions}")
# The slots or the lock are chosen when ctest reads the tests (by the file
# below), and the longest scenarios start first.
set(e2e_rules ${CMAKE_CURRENT_BINARY_DIR}/installer_e2e_slots.cmake)
vantor_session_rule(e2e_rule "${e2e_tests}" e2e_scenario installer_e2e)
file(WRITE ${e2e_rules} "${e2e_rule}")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${e2e_definitions_file} ${e2e_rules})
