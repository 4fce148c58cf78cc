# The main frame's tests. The frame runs in a host program of its own (the
# launcher role with the login replaced by a game URL), which starts the
# shipped launcher as its game process; the test program drives it from the
# outside with real input. Every run gets its own simulator (with-sim.sh),
# whose game page the stand-in engine loads.
add_executable(orv_frame_host WIN32 ${CMAKE_CURRENT_LIST_DIR}/frame/frame_host.cpp ${ORV_RC})
target_link_libraries(orv_frame_host PRIVATE orv_win)
target_link_options(orv_frame_host PRIVATE ${ORV_STATIC_LINK} -municode)
target_include_directories(orv_frame_host PRIVATE ${CMAKE_SOURCE_DIR}/res ${CMAKE_BINARY_DIR}/generated)
add_dependencies(orv_frame_host orv_defaults_zip)

# The idle benchmark's baseline: one window in its message loop.
add_executable(orv_frame_idle_baseline WIN32 ${CMAKE_CURRENT_LIST_DIR}/frame/idle_baseline.cpp)
target_link_options(orv_frame_idle_baseline PRIVATE ${ORV_STATIC_LINK} -municode)

# One test file per part of frame/ (window states, strip, game, keys, tray).
file(GLOB ORV_FRAME_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/frame/*_test.cpp)
orv_add_win_test_program(orv_frame_tests
  SOURCES ${ORV_FRAME_TEST_FILES} ${CMAKE_CURRENT_LIST_DIR}/frame/idle_benchmark.cpp
          ${CMAKE_CURRENT_LIST_DIR}/frame/frame_session.cpp)
add_dependencies(orv_frame_tests orv_frame_host orv_frame_idle_baseline)
target_compile_definitions(orv_frame_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_FRAME_HOST_EXE=L"Z:$<TARGET_FILE:orv_frame_host>"
  ORV_IDLE_BASELINE_EXE=L"Z:$<TARGET_FILE:orv_frame_idle_baseline>"
  ORV_FRAME_SHOTS_DIR=L"Z:${CMAKE_BINARY_DIR}/test-output/frame")
set_target_properties(orv_frame_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "${CMAKE_CURRENT_LIST_DIR}/with-sim.sh;-;${CMAKE_BINARY_DIR}/wine-run")
gtest_discover_tests(orv_frame_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  # benchmarks: tools/benchmarks.sh; the game's return: under a window manager below
  TEST_FILTER "-*Benchmark*:FrameServer.*:FrameGameReturn.*:FrameHotkeys.AGameThatComesBack*"
  PROPERTIES LABELS windows TIMEOUT 180)
# Server re-selection starts the program in its launcher role.
orv_discover_port_locked_tests(orv_frame_tests "FrameServer.*")

# The frame's states on a player's desktop: the same tests under a window
# manager (openbox), without and with a panel on an edge, which makes the
# work area smaller than the screen (cmake/wine-test.sh, ORV_PANEL). The
# window manager is the program's emulator; the panel's edge is each
# registration's environment (one value, so the property stays whole).
orv_add_win_test_program(orv_frame_desktop_tests
  SOURCES ${ORV_FRAME_TEST_FILES} ${CMAKE_CURRENT_LIST_DIR}/frame/frame_session.cpp)
add_dependencies(orv_frame_desktop_tests orv_frame_host)
target_compile_definitions(orv_frame_desktop_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_FRAME_HOST_EXE=L"Z:$<TARGET_FILE:orv_frame_host>"
  ORV_FRAME_SHOTS_DIR=L"Z:${CMAKE_BINARY_DIR}/test-output/frame-desktop")
set_target_properties(orv_frame_desktop_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "env;ORV_WINDOW_MANAGER=openbox;${CMAKE_CURRENT_LIST_DIR}/with-sim.sh;-;${CMAKE_BINARY_DIR}/wine-run")
foreach(panel none bottom top left)
  set(edge ${panel})
  if(panel STREQUAL none)
    set(edge "")
  endif()
  gtest_discover_tests(orv_frame_desktop_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    TEST_FILTER "FrameDesktop.*:Frame.StartsMaximised*:Frame.DoubleClick*:Frame.RestoreAndMaximise*:Frame.DraggingTheStripWithTheMouse*:Frame.RestoredFromTheTaskbar*"
    TEST_PREFIX "Desktop." TEST_SUFFIX "/panel-${panel}"
    PROPERTIES LABELS windows TIMEOUT 180 ENVIRONMENT "ORV_PANEL=${edge}")
endforeach()
# The game's return after its process ended, on a player's desktop (openbox
# and a bottom panel). A box's Cancel starts a fresh launcher, which asks the
# address built into the program: the fixed port's lock.
orv_discover_port_locked_tests(orv_frame_desktop_tests "FrameGameReturn.*:FrameHotkeys.AGameThatComesBack*"
  PREFIX "Desktop." SUFFIX "/panel-bottom" ENVIRONMENT "ORV_PANEL=bottom")
