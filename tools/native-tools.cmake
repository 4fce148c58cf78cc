# Checks of the project's own tools, run with the native tests.
find_program(ORV_DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(ORV_DEBIAN_PYTHON)
  add_test(NAME tools.platform_sim
    COMMAND ${ORV_DEBIAN_PYTHON} -m unittest discover -s ${CMAKE_SOURCE_DIR}/tools/platform-sim -p "test_*.py")
  add_test(NAME tools.skin_check COMMAND ${ORV_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/tools/skin/make_skin.py --check)
  set_tests_properties(tools.platform_sim tools.skin_check PROPERTIES LABELS "native;tools" TIMEOUT 120)
endif()
# Configure-only (about 2 s): the release preset refuses the test hosts.
add_test(NAME tools.release_hosts
  COMMAND ${CMAKE_SOURCE_DIR}/tools/check-release-hosts.sh ${CMAKE_SOURCE_DIR} ${CMAKE_COMMAND})
set_tests_properties(tools.release_hosts PROPERTIES LABELS "native;tools" TIMEOUT 60)
