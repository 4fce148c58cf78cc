# Programs the game window tests start beside the launcher: a frame window in
# a process of its own, and the benchmark's minimal announcing child.
foreach(helper baseline_child frame_window)
  add_executable(orv_gamewnd_${helper} WIN32 ${CMAKE_CURRENT_LIST_DIR}/gamewnd/${helper}.cpp)
  target_include_directories(orv_gamewnd_${helper} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_options(orv_gamewnd_${helper} PRIVATE ${ORV_STATIC_LINK} -municode)
  add_dependencies(orv_win_tests orv_gamewnd_${helper})
endforeach()
target_compile_definitions(orv_win_tests PRIVATE
  ORV_GAMEWND_BASELINE_EXE=L"Z:$<TARGET_FILE:orv_gamewnd_baseline_child>"
  ORV_GAMEWND_FRAME_EXE=L"Z:$<TARGET_FILE:orv_gamewnd_frame_window>")
target_sources(orv_win_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gamewnd/harness.cpp)

# The game page's click log, read from the debugger output. A program of its
# own because it runs in a Chinese Wine session: Wine passes
# OutputDebugStringW on in the ANSI code page, and only 936 keeps "单击事件:".
add_executable(orv_gamewnd_doc_tests ${CMAKE_CURRENT_LIST_DIR}/gamewnd/document_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gamewnd/harness.cpp)
target_link_libraries(orv_gamewnd_doc_tests PRIVATE orv_win_test_support)
target_link_options(orv_gamewnd_doc_tests PRIVATE ${ORV_STATIC_LINK})
target_compile_definitions(orv_gamewnd_doc_tests PRIVATE ORV_LAUNCHER_EXE=L"Z:$<TARGET_FILE:OrvaliaLauncher>")
add_dependencies(orv_gamewnd_doc_tests OrvaliaLauncher)
if(TARGET OrvBrowserEngine OR EXISTS ${CMAKE_SOURCE_DIR}/tools/fakebrowser/CMakeLists.txt)
  add_dependencies(orv_gamewnd_doc_tests OrvBrowserEngine)
endif()
set_property(TARGET orv_gamewnd_doc_tests PROPERTY CROSSCOMPILING_EMULATOR
             env ORV_WINE_LANG=zh_CN.UTF-8 ${CMAKE_CROSSCOMPILING_EMULATOR})
gtest_discover_tests(orv_gamewnd_doc_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS windows TIMEOUT 180)
