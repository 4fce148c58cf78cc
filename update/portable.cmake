target_sources(orv_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/reply_rules.cpp)
target_sources(orv_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/signature_format.cpp)
target_sources(orv_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/progress_text.cpp)
