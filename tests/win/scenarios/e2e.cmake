# End-to-end roads of the unchanged shipped program. It reaches only the
# address built into it (127.0.0.1:18080 in test builds), so every road gets
# a simulator on that port, on a loopback of its own (or, where none can be
# made, under the port's lock, one road at a time).
orv_add_win_test_program(orv_e2e_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/e2e/road_test.cpp)
target_compile_definitions(orv_e2e_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_E2E_SHOTS_DIR=L"Z:${CMAKE_BINARY_DIR}/test-output/e2e")
orv_discover_road_tests(orv_e2e_tests)
