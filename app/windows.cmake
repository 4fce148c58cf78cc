target_sources(orv_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crash_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/swap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_trace.cpp)
# The application object and entry point belong to the program alone.
target_sources(orv_launcher_entry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/lander_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
