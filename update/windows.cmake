target_sources(orv_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/updater.cpp)
target_sources(orv_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/signature.cpp)
target_sources(orv_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/update_request.cpp)
