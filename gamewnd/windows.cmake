target_sources(orv_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/doc_evt_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_wnd_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/my_html_view.cpp)
