target_sources(orv_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/lander_login.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigate_url.cpp)
