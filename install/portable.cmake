target_sources(orv_portable PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/version_compare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uninstall_paths.cpp)
target_sources(orv_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/profile_edit.cpp)
