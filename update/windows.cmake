target_sources(orv_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/updater.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/download_transfer.cpp)
target_sources(orv_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/signature.cpp)
target_sources(orv_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/update_request.cpp)
