# The stand-in browser engine (tools/fakebrowser) and its small test host:
# orv_engine_host.exe embeds whatever CLSID_WebBrowser is registered, the
# way the launcher's browser host does, shows a page and prints the events.
# The engine's tests (fakebrowser_test.cpp, suite SimEngine) run inside
# orv_win_tests under with-sim.sh.
add_executable(orv_engine_host engine_host_main.cpp)
target_include_directories(orv_engine_host PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(orv_engine_host PRIVATE orv_win_test_support)
target_link_options(orv_engine_host PRIVATE ${ORV_STATIC_LINK} -municode)
if(TARGET OrvBrowserEngine OR EXISTS ${CMAKE_SOURCE_DIR}/tools/fakebrowser/CMakeLists.txt)
  add_dependencies(orv_win_tests OrvBrowserEngine)
  add_dependencies(orv_engine_host OrvBrowserEngine)
endif()
