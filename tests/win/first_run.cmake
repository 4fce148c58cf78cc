# Programs that differ only in their version text, for the program-copy rules.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/version_fixture.rc ORV_FIXTURE_RC)
foreach(version 1.0.0.9 1.0.2.0 1.0.10.0)
  string(REPLACE "." "_" suffix ${version})
  set(target orv_version_fixture_${suffix})
  string(REPLACE "FIXTURE_VERSION" "\"${version}\"" rc "${ORV_FIXTURE_RC}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc "${rc}")
  add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/version_fixture.cpp
                           ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  target_link_options(${target} PRIVATE ${ORV_STATIC_LINK})
  add_dependencies(orv_win_tests ${target})
  target_compile_definitions(orv_win_tests PRIVATE
    ORV_VERSION_FIXTURE_${suffix}=L"Z:$<TARGET_FILE:${target}>")
endforeach()
