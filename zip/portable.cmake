target_sources(orv_portable PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/zip_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_times.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_archive.cpp)
# Archive structure has many paths to explore: give its fuzzer more time.
set(ORV_FUZZ_SECONDS_fuzz_zip 60 CACHE STRING "Seconds the zip fuzz target runs in ctest")
