# The shipped program under a player's faults: processes killed at awkward
# moments, and two launchers of one player running side by side. Like the
# end-to-end roads, every test starts the unchanged program, which reaches
# only 127.0.0.1:18080: a simulator on that port (on a loopback of its own,
# or under the port's lock) and a window manager on the private display.
file(GLOB ORV_SURVIVAL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/survival/*_test.cpp)
orv_add_win_test_program(orv_survival_tests SOURCES ${ORV_SURVIVAL_TESTS})
add_dependencies(orv_survival_tests orv_launcher_next)
target_compile_definitions(orv_survival_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_LAUNCHER_NEXT_EXE=L"Z:$<TARGET_FILE:orv_launcher_next>"
  ORV_LAUNCHER_NEXT_EXE_UNIX="$<TARGET_FILE:orv_launcher_next>"
  ORV_SURVIVAL_SHOTS_DIR=L"Z:${CMAKE_BINARY_DIR}/test-output/survival")
orv_discover_road_tests(orv_survival_tests)
