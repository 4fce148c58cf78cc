# Skin gallery: renders each skinned window to PNG under the build's
# test-output/skin and checks the pixels that matter (tools/skin/screenshots.sh).
add_executable(skin_gallery ${CMAKE_CURRENT_LIST_DIR}/skin_gallery.cpp ${ORV_RC})
target_link_libraries(skin_gallery PRIVATE orv_win_test_support)
target_link_options(skin_gallery PRIVATE ${ORV_STATIC_LINK})
add_dependencies(skin_gallery orv_defaults_zip)
set_source_files_properties(${ORV_RC} TARGET_DIRECTORY skin_gallery PROPERTIES
  OBJECT_DEPENDS "${ORV_RC_DEPS};${CMAKE_BINARY_DIR}/generated/build_config.h;${CMAKE_BINARY_DIR}/generated/launcher.manifest;${ORV_RC_EXTRA_DEPS}")
add_test(NAME controls.skin_gallery
         COMMAND skin_gallery "Z:${CMAKE_BINARY_DIR}/test-output/skin")
set_tests_properties(controls.skin_gallery PROPERTIES LABELS windows TIMEOUT 180)

# Tests of the skinned controls that drive the mouse pointer and read the
# screen: their own program. Each test has an X display of its own (see
# cmake/wine-test.sh), so they may run beside others.
add_executable(orv_controls_ui_tests ${CMAKE_CURRENT_LIST_DIR}/controls/widgets_test.cpp ${ORV_RC})
target_link_libraries(orv_controls_ui_tests PRIVATE orv_win_test_support)
target_link_options(orv_controls_ui_tests PRIVATE ${ORV_STATIC_LINK})
add_dependencies(orv_controls_ui_tests orv_defaults_zip)
gtest_discover_tests(orv_controls_ui_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS windows TIMEOUT 180)
