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
target_link_libraries(orv_win_tests PRIVATE ws2_32)
target_sources(orv_win_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gamewnd/harness.cpp)
