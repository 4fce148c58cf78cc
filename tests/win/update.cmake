# Self-update tests. They talk to the platform simulator, so they live in a
# program of their own whose every run (test listing included) gets a fresh
# simulator from with-sim.sh in front of the usual Wine wrapper.
file(GLOB ORV_UPDATE_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/update/*_test.cpp)
orv_add_win_test_program(orv_update_tests SOURCES ${ORV_UPDATE_TESTS})

# Stands in for a launcher that runs the check: RunUpdateCheck against the
# base given on its command line.
add_executable(orv_update_host ${CMAKE_CURRENT_SOURCE_DIR}/update/update_host.cpp ${ORV_RC})
target_link_libraries(orv_update_host PRIVATE orv_win)
target_link_options(orv_update_host PRIVATE ${ORV_STATIC_LINK} -municode)
target_include_directories(orv_update_host PRIVATE ${CMAKE_SOURCE_DIR}/res ${CMAKE_BINARY_DIR}/generated)
add_dependencies(orv_update_host OrvaliaLauncher)
add_dependencies(orv_update_tests orv_update_host)

add_dependencies(orv_update_tests orv_launcher_next
  orv_version_fixture_1_0_0_9 orv_version_fixture_1_0_2_0 orv_version_fixture_1_0_10_0)
target_compile_definitions(orv_update_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_LAUNCHER_NEXT_EXE=L"Z:$<TARGET_FILE:orv_launcher_next>"
  ORV_LAUNCHER_NEXT_EXE_UNIX="$<TARGET_FILE:orv_launcher_next>"
  ORV_VERSION_FIXTURE_1_0_0_9=L"Z:$<TARGET_FILE:orv_version_fixture_1_0_0_9>"
  ORV_VERSION_FIXTURE_1_0_2_0=L"Z:$<TARGET_FILE:orv_version_fixture_1_0_2_0>"
  ORV_VERSION_FIXTURE_1_0_10_0=L"Z:$<TARGET_FILE:orv_version_fixture_1_0_10_0>"
  ORV_LAUNCHER_EXE_UNIX="$<TARGET_FILE:OrvaliaLauncher>"
  ORV_UPDATE_HOST_EXE=L"Z:$<TARGET_FILE:orv_update_host>")

set_target_properties(orv_update_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "${CMAKE_CURRENT_SOURCE_DIR}/with-sim.sh;-;${CMAKE_BINARY_DIR}/wine-run")
gtest_discover_tests(orv_update_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  TEST_FILTER "-UpdateChain.*"
  PROPERTIES LABELS windows TIMEOUT 180)
# The chain ends in the program copy started as launcher: it asks the address
# built into it (127.0.0.1:18080) and shows its login, so these tests are
# roads of the unchanged program.
orv_discover_some_road_tests(orv_update_tests "UpdateChain.*" 180)

# The download benchmark's Windows side (tools/bench-update-download.sh).
add_executable(orv_update_bench ${CMAKE_CURRENT_SOURCE_DIR}/update/update_bench.cpp)
target_link_libraries(orv_update_bench PRIVATE orv_win_test_support orv_win)
target_include_directories(orv_update_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_options(orv_update_bench PRIVATE ${ORV_STATIC_LINK} -municode)
