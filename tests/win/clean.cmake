# Cache clearing and uninstall: both delete files, so they run in a program
# of their own. Its Wine session is Chinese: Wine hands OutputDebugStringW on
# in the ANSI code page, and only 936 keeps the cache worker's lines intact.
file(GLOB ORV_CLEAN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/clean/*_test.cpp)
add_executable(orv_clean_tests ${ORV_CLEAN_TESTS}
  ${CMAKE_CURRENT_LIST_DIR}/gamewnd/harness.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/skin_support.cpp
  ${ORV_RC})  # the program's strings and default files, for the installation
target_include_directories(orv_clean_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_SOURCE_DIR}/res ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(orv_clean_tests PRIVATE orv_win GTest::gtest_main ws2_32)
target_link_options(orv_clean_tests PRIVATE ${ORV_STATIC_LINK})
target_compile_definitions(orv_clean_tests PRIVATE
  ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>"
  ORV_TEST_OUTPUT_W=L"Z:${CMAKE_BINARY_DIR}/test-output/clean")
add_dependencies(orv_clean_tests OrvaliaLauncher orv_defaults_zip)
set_property(TARGET orv_clean_tests PROPERTY CROSSCOMPILING_EMULATOR
             env ORV_WINE_LANG=zh_CN.UTF-8 ${CMAKE_CROSSCOMPILING_EMULATOR})
gtest_discover_tests(orv_clean_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS windows TIMEOUT 180)
