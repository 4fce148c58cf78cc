target_sources(orv_portable PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crash_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_format.cpp)
