# End-to-end roads of the unchanged shipped program. It reaches only the
# address built into it (127.0.0.1:18080 in test builds), so every road gets
# a simulator on that port and holds a lock: one road runs at a time.
orv_add_win_test_program(orv_e2e_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/e2e/road_test.cpp
  SUPPORT launcher_driver player_road sim_client skin_support test_support)
target_compile_definitions(orv_e2e_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_E2E_SHOTS_DIR=L"Z:${CMAKE_BINARY_DIR}/test-output/e2e")
# A player's desktop has a window manager, so the roads run with one on their
# private display. The environment goes through the emulator: list values in
# the discovered tests' properties would be split apart.
set_target_properties(orv_e2e_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "env;ORV_SIM_FIXED_PORT=18080;ORV_SIM_TIMEOUT=220;ORV_TEST_TIME_LIMIT=210;ORV_WINDOW_MANAGER=openbox;${CMAKE_CURRENT_SOURCE_DIR}/with-sim.sh;-;${CMAKE_BINARY_DIR}/wine-run")
gtest_discover_tests(orv_e2e_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS windows TIMEOUT 240 RESOURCE_LOCK orv_sim_port_18080)
