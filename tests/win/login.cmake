# Login tests: the browser host on its own, and the login window run modally
# with the stand-in engine against a platform simulator of each test's own
# (with-sim.sh in front of the Wine wrapper, as for the update tests).
file(GLOB ORV_LOGIN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/login/*_test.cpp)
orv_add_win_test_program(orv_login_tests SOURCES ${ORV_LOGIN_TESTS})
target_compile_definitions(orv_login_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_LOGIN_TEST_EXE=L"Z:$<TARGET_FILE:orv_login_tests>"
  ORV_LOGIN_SHOTS_DIR=L"Z:${CMAKE_BINARY_DIR}/test-output/login")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-output/login)
set_target_properties(orv_login_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "${CMAKE_CURRENT_SOURCE_DIR}/with-sim.sh;-;${CMAKE_BINARY_DIR}/wine-run")
gtest_discover_tests(orv_login_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS windows TIMEOUT 180)
