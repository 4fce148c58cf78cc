# The installation's chores and its entries in the registry: run in-process,
# and through starts of the shipped program (a newer build of it among them)
# against a simulator on the address built into it, under the port's lock.
file(GLOB ORV_INSTALL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/install/*_test.cpp)
orv_add_win_test_program(orv_install_tests
  SOURCES ${ORV_INSTALL_TESTS} ${CMAKE_CURRENT_LIST_DIR}/install/install_support.cpp)
add_dependencies(orv_install_tests orv_launcher_next orv_version_fixture_1_0_0_9)
target_compile_definitions(orv_install_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_LAUNCHER_NEXT_EXE=L"Z:$<TARGET_FILE:orv_launcher_next>"
  ORV_VERSION_FIXTURE_1_0_0_9=L"Z:$<TARGET_FILE:orv_version_fixture_1_0_0_9>")
set_target_properties(orv_install_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "${CMAKE_CURRENT_SOURCE_DIR}/with-sim.sh;-;${CMAKE_BINARY_DIR}/wine-run")
orv_discover_port_locked_tests(orv_install_tests "InstallStart.*" ENVIRONMENT ORV_SIM_FIXED_PORT=18080)
gtest_discover_tests(orv_install_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  TEST_FILTER "-InstallStart.*"
  PROPERTIES LABELS windows TIMEOUT 180)
