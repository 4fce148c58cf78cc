target_sources(orv_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/boss_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cache_clean.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_launch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lander_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_states.cpp)
