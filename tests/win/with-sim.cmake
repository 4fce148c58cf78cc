# gtest suites whose name starts with "Sim" need the platform simulator: they
# run under with-sim.sh, which gives each test a simulator of its own on a
# free port (ORV_SIM_PORT, ORV_SIM_LOG; see support/sim_client.h). The main
# discovery in CMakeLists.txt leaves them out.
get_property(_orv_emulator TARGET orv_win_tests PROPERTY CROSSCOMPILING_EMULATOR)
set_property(TARGET orv_win_tests PROPERTY CROSSCOMPILING_EMULATOR
             ${CMAKE_CURRENT_SOURCE_DIR}/with-sim.sh - ${_orv_emulator})
gtest_discover_tests(orv_win_tests TEST_FILTER "Sim*" DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS windows TIMEOUT 200)
set_property(TARGET orv_win_tests PROPERTY CROSSCOMPILING_EMULATOR ${_orv_emulator})
