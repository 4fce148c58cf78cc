# Text and path helpers that need no Windows API.
target_sources(orv_portable PRIVATE ${CMAKE_CURRENT_LIST_DIR}/text.cpp)
