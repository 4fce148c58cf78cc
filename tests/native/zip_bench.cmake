# zip_bench: extraction throughput against a bare zlib inflate loop. A program
# to run by hand, not a test. Built from the sources without the sanitizers,
# which would measure themselves rather than the reader.
add_executable(zip_bench ${CMAKE_CURRENT_LIST_DIR}/zip_bench.cpp
               ${CMAKE_SOURCE_DIR}/zip/zip_reader.cpp ${CMAKE_SOURCE_DIR}/zip/zip_names.cpp
               ${CMAKE_SOURCE_DIR}/zip/zip_times.cpp ${CMAKE_SOURCE_DIR}/zip/zip_archive.cpp
               ${CMAKE_SOURCE_DIR}/framework/text.cpp)
set_property(TARGET zip_bench PROPERTY COMPILE_OPTIONS -O2)
set_property(TARGET zip_bench PROPERTY LINK_OPTIONS "")
target_include_directories(zip_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(zip_bench PRIVATE ZLIB::ZLIB)
