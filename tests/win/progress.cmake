# The unchanged program while an update downloads: the busy overlay with the
# progress, a login that keeps answering, quitting midway, a silent server.
# It asks the address built into it (127.0.0.1:18080), so it shares that
# port's lock with the other tests of the unchanged program.
file(GLOB ORV_PROGRESS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/progress/*_test.cpp)
orv_add_win_test_program(orv_progress_tests SOURCES ${ORV_PROGRESS_TESTS}
  SUPPORT launcher_driver sim_client skin_support test_support update_log_reader)
target_compile_definitions(orv_progress_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_LAUNCHER_EXE_UNIX="$<TARGET_FILE:OrvaliaLauncher>"
  ORV_PROGRESS_SHOTS_DIR=L"Z:${CMAKE_BINARY_DIR}/test-output/progress")
set_target_properties(orv_progress_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "${CMAKE_CURRENT_SOURCE_DIR}/with-sim.sh;-;${CMAKE_BINARY_DIR}/wine-run")
gtest_discover_tests(orv_progress_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS windows TIMEOUT 180
  ENVIRONMENT ORV_SIM_FIXED_PORT=18080
  RESOURCE_LOCK orv_sim_port_18080)
