# End-to-end roads of the unchanged shipped program. It reaches only the
# address built into it (127.0.0.1:18080 in test builds), so every road gets
# a simulator on that port, on a loopback of its own (or, where none can be
# made, under the port's lock, one road at a time).
orv_add_win_test_program(orv_e2e_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/e2e/road_test.cpp)
target_compile_definitions(orv_e2e_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_E2E_SHOTS_DIR=L"Z:${CMAKE_BINARY_DIR}/test-output/e2e")
orv_discover_road_tests(orv_e2e_tests)

# The first-start road at the display scales players use most (125, 150 and
# 200 %): the same road, every window at its scale on a screen that much
# larger, the screens kept under test-output/dpi/<percent>.
foreach(scale "120;125;1600x1280" "144;150;1920x1536" "192;200;2560x2048")
  list(GET scale 0 dpi)
  list(GET scale 1 percent)
  list(GET scale 2 screen)
  add_test(NAME Road.FirstStartAtDisplayScale/${percent}
    COMMAND orv_e2e_tests --gtest_filter=Road.FirstStartFromInstallationToClose)
  set_tests_properties(Road.FirstStartAtDisplayScale/${percent} PROPERTIES
    LABELS windows TIMEOUT 240 ${ORV_PORT_LOCK} ${ORV_ROAD_SLOTS}
    ENVIRONMENT "ORV_LOG_PIXELS=${dpi};ORV_SCREEN_SIZE=${screen};ORV_E2E_SHOTS=Z:${CMAKE_BINARY_DIR}/test-output/dpi/${percent}")
endforeach()

# The first-start road of a release signed for Windows (Authenticode, with a
# throwaway authority) and for updates (.sig) by tools/sign-release.sh: the
# wrapper checks both signatures and that a changed byte fails both, then the
# road runs on the signed copy.
find_program(ORV_OSSLSIGNCODE osslsigncode)
if(ORV_OSSLSIGNCODE)
  add_test(NAME Road.FirstStartOfARelease
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/with-authenticode-release.sh $<TARGET_FILE:OrvaliaLauncher>
            env ORV_SIM_FIXED_PORT=18080 ORV_SIM_TIMEOUT=220 ORV_TEST_TIME_LIMIT=210 ORV_WINDOW_MANAGER=openbox
            ORV_PANEL=bottom ORV_E2E_SHOTS=Z:${CMAKE_BINARY_DIR}/test-output/release
            ${CMAKE_CURRENT_SOURCE_DIR}/with-sim.sh - ${CMAKE_BINARY_DIR}/wine-run
            $<TARGET_FILE:orv_e2e_tests> --gtest_filter=Road.FirstStartFromInstallationToClose)
  set_tests_properties(Road.FirstStartOfARelease PROPERTIES
    LABELS windows TIMEOUT 240 ${ORV_PORT_LOCK} ${ORV_ROAD_SLOTS})
endif()
