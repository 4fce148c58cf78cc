target_sources(orv_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/lander_login.cpp
  ${CMAKE_CURRENT_LIST_DIR}/login_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/login_popup_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/login_servers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigate_url.cpp
  ${CMAKE_CURRENT_LIST_DIR}/site_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_progress_overlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_browser_base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_form_login.cpp)
