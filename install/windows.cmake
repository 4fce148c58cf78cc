target_sources(orv_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/browser_features.cpp
  ${CMAKE_CURRENT_LIST_DIR}/first_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uninstall.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uninstall_entry.cpp)
