# Signed updates. The updater in process against a simulator of its own, with
# keys made by the tests; and the road through the real program with a key
# added to a copy of it, which reaches the address built into the program
# (127.0.0.1:18080) and so holds that port's lock.
file(GLOB ORV_SIGNED_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/signed/*_test.cpp)
orv_add_win_test_program(orv_signed_tests
  SOURCES ${ORV_SIGNED_TESTS} ${CMAKE_CURRENT_LIST_DIR}/signed/signing.cpp)
add_dependencies(orv_signed_tests orv_launcher_next orv_version_fixture_1_0_2_0)
target_compile_definitions(orv_signed_tests PRIVATE
  ORV_VERSION_FIXTURE_1_0_2_0=L"Z:$<TARGET_FILE:orv_version_fixture_1_0_2_0>"
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_LAUNCHER_NEXT_EXE=L"Z:$<TARGET_FILE:orv_launcher_next>")
# Every run gets a release signed by tools/sign-release.sh with openssl.
set_target_properties(orv_signed_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "${CMAKE_CURRENT_LIST_DIR}/signed/with-release-key.sh;${CMAKE_CURRENT_SOURCE_DIR}/with-sim.sh;-;${CMAKE_BINARY_DIR}/wine-run")
gtest_discover_tests(orv_signed_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  TEST_FILTER "-SignedRoad.*"
  PROPERTIES LABELS windows TIMEOUT 180)
# The road shows the login like the other roads of the unchanged program.
orv_discover_some_road_tests(orv_signed_tests "SignedRoad.*" 240)
