# The unchanged program while an update downloads: the busy overlay with the
# progress, a login that keeps answering, quitting midway, a silent server.
# It asks the address built into it (127.0.0.1:18080): one of the roads of
# the unchanged program, on a desktop with a window manager and a panel.
file(GLOB ORV_PROGRESS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/progress/*_test.cpp)
orv_add_win_test_program(orv_progress_tests SOURCES ${ORV_PROGRESS_TESTS})
target_compile_definitions(orv_progress_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_LAUNCHER_EXE_UNIX="$<TARGET_FILE:OrvaliaLauncher>"
  ORV_PROGRESS_SHOTS_DIR=L"Z:${CMAKE_BINARY_DIR}/test-output/progress")
orv_discover_road_tests(orv_progress_tests)
