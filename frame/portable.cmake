target_sources(orv_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/frame_rules.cpp)
