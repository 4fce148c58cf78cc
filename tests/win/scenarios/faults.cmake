# The shipped program under faults a player's machine has: hostile settings
# files and a full disk. Like the end-to-end roads it reaches only the
# address built into it, so every test holds the port lock; the disk tests
# get a small tmpfs of their own from small-disk.sh (they skip without root).
orv_add_win_test_program(orv_faults_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/faults/settings_faults_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/faults/disk_faults_test.cpp)
target_compile_definitions(orv_faults_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>")
orv_discover_road_tests(orv_faults_tests WRAPPERS ${CMAKE_CURRENT_SOURCE_DIR}/small-disk.sh)
