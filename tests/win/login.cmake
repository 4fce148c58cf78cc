# Login tests: the browser host on its own, and the login window run modally
# with the stand-in engine against a platform simulator of each test's own
# (with-sim.sh in front of the Wine wrapper, as for the update tests).
file(GLOB ORV_LOGIN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/login/*_test.cpp)
add_executable(orv_login_tests ${ORV_LOGIN_TESTS}
  ${CMAKE_CURRENT_SOURCE_DIR}/support/picture_pixels.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/sim_client.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/skin_support.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/test_support.cpp
  ${ORV_RC})
target_link_libraries(orv_login_tests PRIVATE orv_win GTest::gtest_main ws2_32)
target_link_options(orv_login_tests PRIVATE ${ORV_STATIC_LINK})
target_include_directories(orv_login_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/res ${CMAKE_BINARY_DIR}/generated)
add_dependencies(orv_login_tests OrvaliaLauncher orv_defaults_zip)
if(TARGET OrvBrowserEngine OR EXISTS ${CMAKE_SOURCE_DIR}/tools/fakebrowser/CMakeLists.txt)
  add_dependencies(orv_login_tests OrvBrowserEngine)
endif()
set_source_files_properties(${ORV_RC} TARGET_DIRECTORY orv_login_tests PROPERTIES
  OBJECT_DEPENDS "${ORV_RC_DEPS};${CMAKE_BINARY_DIR}/generated/build_config.h;${CMAKE_BINARY_DIR}/generated/launcher.manifest;${ORV_RC_EXTRA_DEPS}")
target_compile_definitions(orv_login_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_LOGIN_TEST_EXE=L"Z:$<TARGET_FILE:orv_login_tests>"
  ORV_LOGIN_SHOTS_DIR=L"Z:${CMAKE_BINARY_DIR}/test-output/login")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-output/login)
set_target_properties(orv_login_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "${CMAKE_CURRENT_SOURCE_DIR}/with-sim.sh;-;${CMAKE_BINARY_DIR}/wine-run")
gtest_discover_tests(orv_login_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS windows TIMEOUT 180)
