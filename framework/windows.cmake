target_sources(orv_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dpi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wnd.cpp)
# Internet session, HTTP response and file classes of the updater.
target_sources(orv_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/internet.cpp)
# Tooltip control and window centring of the skinned controls.
target_sources(orv_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tooltip.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/placement.cpp)

# The HTML view: the WebBrowser object hosted by OLE embedding.
target_sources(orv_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/html_view.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/browser_events.cpp)
