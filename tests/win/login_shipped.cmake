# The unchanged program started as a player starts it, against a simulator on
# the address built into it (127.0.0.1:18080), on a loopback of its own
# (where none can be made, under the lock the other tests on that port share).
file(GLOB ORV_LOGIN_SHIPPED_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/login/shipped/*_test.cpp)
orv_add_win_test_program(orv_login_shipped_tests SOURCES ${ORV_LOGIN_SHIPPED_TESTS})

# The same program with a newer FileVersion: what the update road downloads.
set(ORV_NEXT_RC ${CMAKE_CURRENT_SOURCE_DIR}/login/shipped/next_version.rc)
add_executable(orv_launcher_next WIN32 ${ORV_NEXT_RC})
target_link_libraries(orv_launcher_next PRIVATE orv_launcher_entry orv_win)
target_link_options(orv_launcher_next PRIVATE ${ORV_STATIC_LINK} -municode)
target_include_directories(orv_launcher_next PRIVATE ${CMAKE_SOURCE_DIR}/res ${CMAKE_BINARY_DIR}/generated)
set_source_files_properties(${ORV_NEXT_RC} PROPERTIES
  OBJECT_DEPENDS "${ORV_RC};${ORV_RC_DEPS};${CMAKE_BINARY_DIR}/generated/build_config.h;${CMAKE_BINARY_DIR}/generated/launcher.manifest;${ORV_RC_EXTRA_DEPS}")
add_dependencies(orv_launcher_next orv_defaults_zip)

add_dependencies(orv_login_shipped_tests orv_launcher_next)
target_compile_definitions(orv_login_shipped_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_LAUNCHER_NEXT_EXE=L"Z:$<TARGET_FILE:orv_launcher_next>"
  ORV_LAUNCHER_NEXT_EXE_UNIX="$<TARGET_FILE:orv_launcher_next>"
  ORV_LOGIN_SHOTS_DIR=L"Z:${CMAKE_BINARY_DIR}/test-output/login")
# Every test runs under a window manager with a panel at the bottom, as on a
# player's desktop; the first start's picture runs on a bare desktop of the
# test's own colour too, where its clear parts must show that colour exactly.
set_target_properties(orv_login_shipped_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "env;ORV_SIM_FIXED_PORT=18080;${CMAKE_CURRENT_SOURCE_DIR}/with-sim.sh;-;${CMAKE_BINARY_DIR}/wine-run")
orv_discover_port_locked_tests(orv_login_shipped_tests "ShippedLogin.FirstStartInstallsAndShowsThePictureOverTheDesktop"
  SUFFIX .desktop)
orv_discover_some_road_tests(orv_login_shipped_tests "-*Benchmark*" 180)  # benchmarks: tools/benchmarks.sh

# The login benchmark's minimal program (tools/benchmarks.sh).
add_executable(orv_login_baseline WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/login/shipped/login_baseline.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/login/shipped/login_baseline.rc)
target_include_directories(orv_login_baseline PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/res)
target_link_libraries(orv_login_baseline PRIVATE gdiplus shlwapi gdi32 user32 ole32)
target_link_options(orv_login_baseline PRIVATE ${ORV_STATIC_LINK} -municode)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/login/shipped/login_baseline.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/res/skin/png_319.png)
add_dependencies(orv_login_shipped_tests orv_login_baseline)
target_compile_definitions(orv_login_shipped_tests PRIVATE
  ORV_LOGIN_BASELINE_EXE=L"Z:$<TARGET_FILE:orv_login_baseline>")

# The page benchmarks' minimal program: the same engine, a page and a frame
# with a second process's game page (tools/benchmarks.sh).
add_executable(orv_page_baseline WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/login/shipped/page_baseline.cpp
  ${CMAKE_SOURCE_DIR}/app/startup_trace.cpp ${CMAKE_CURRENT_SOURCE_DIR}/login/shipped/login_baseline.rc)
target_include_directories(orv_page_baseline PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(orv_page_baseline PRIVATE orv_win_test_support gdiplus shlwapi)
target_link_options(orv_page_baseline PRIVATE ${ORV_STATIC_LINK} -municode)
add_dependencies(orv_login_shipped_tests orv_page_baseline)
target_compile_definitions(orv_login_shipped_tests PRIVATE
  ORV_PAGE_BASELINE_EXE=L"Z:$<TARGET_FILE:orv_page_baseline>")
