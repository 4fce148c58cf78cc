# Cache clearing and uninstall: both delete files, so they run in a program
# of their own. Its Wine session is Chinese: Wine hands OutputDebugStringW on
# in the ANSI code page, and only 936 keeps the cache worker's lines intact.
file(GLOB ORV_CLEAN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/clean/*_test.cpp)
# The program's strings and default files come with it, for the installation.
orv_add_win_test_program(orv_clean_tests SOURCES ${ORV_CLEAN_TESTS} ${CMAKE_CURRENT_SOURCE_DIR}/gamewnd/harness.cpp)
target_compile_definitions(orv_clean_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_TEST_OUTPUT_W=L"Z:${CMAKE_BINARY_DIR}/test-output/clean")
set_property(TARGET orv_clean_tests PROPERTY CROSSCOMPILING_EMULATOR
             env ORV_WINE_LANG=zh_CN.UTF-8 ${CMAKE_CROSSCOMPILING_EMULATOR})
gtest_discover_tests(orv_clean_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS windows TIMEOUT 180)
