target_sources(orv_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/click_log.cpp)
