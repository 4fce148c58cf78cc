# Windows build (mingw-w64): the launcher executable, statically linked so it
# needs no DLL beyond the system's, and the tests that run under Wine.
enable_language(RC)

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

add_compile_definitions(UNICODE _UNICODE NOMINMAX
                        _WIN32_WINNT=0x0601 WINVER=0x0601 _WIN32_IE=0x0800)
# UTF-8 resource source with Chinese text: exact UTF-16 in the string table.
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
set(ORV_STATIC_LINK -static -static-libgcc -static-libstdc++)

# The portable logic, the same sources as the native build.
add_library(orv_portable STATIC)
target_include_directories(orv_portable PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orv_portable PUBLIC ZLIB::ZLIB)
target_compile_options(orv_portable PRIVATE -Wall -Wextra)

# Everything of the program but its entry point and resources, so tests can
# link it too.
add_library(orv_win STATIC)
target_include_directories(orv_win PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_compile_options(orv_win PRIVATE -Wall -Wextra)
target_link_libraries(orv_win PUBLIC orv_portable
  gdiplus wininet shlwapi shell32 ole32 oleaut32 uuid comctl32 version advapi32
  gdi32 user32 msimg32 urlmon bcrypt)

# Resource script shared by the program and the tests that need its strings.
configure_file(${CMAKE_SOURCE_DIR}/res/build_config.h.in
               ${CMAKE_BINARY_DIR}/generated/build_config.h @ONLY)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(ORV_MANIFEST_ARCH amd64)
else()
  set(ORV_MANIFEST_ARCH x86)
endif()
configure_file(${CMAKE_SOURCE_DIR}/res/launcher.manifest.in
               ${CMAKE_BINARY_DIR}/generated/launcher.manifest @ONLY)

# The archive of default files (resource 269) is made from res/defaults at
# build time; no prebuilt archive is kept.
find_program(ORV_DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(ORV_DEFAULTS_FILES ${CMAKE_SOURCE_DIR}/res/defaults/systemset.ini
                       ${CMAKE_SOURCE_DIR}/res/defaults/uninstall.ico)
set(ORV_DEFAULTS_ZIP ${CMAKE_BINARY_DIR}/generated/defaults.zip)
add_custom_command(OUTPUT ${ORV_DEFAULTS_ZIP}
  COMMAND ${ORV_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/tools/make-defaults-zip.py ${ORV_DEFAULTS_ZIP} ${ORV_DEFAULTS_FILES}
  DEPENDS ${ORV_DEFAULTS_FILES} ${CMAKE_SOURCE_DIR}/tools/make-defaults-zip.py
  COMMENT "Packing the default files")
add_custom_target(orv_defaults_zip DEPENDS ${ORV_DEFAULTS_ZIP})
set(ORV_RC_EXTRA_DEPS ${ORV_DEFAULTS_ZIP})
include(${CMAKE_SOURCE_DIR}/cmake/update_key.cmake)

set(ORV_RC ${CMAKE_SOURCE_DIR}/res/launcher.rc)
add_executable(OrvaliaLauncher WIN32 ${ORV_RC})
# The application object and entry point, compiled apart so the delay-load
# step below can read what they import.
add_library(orv_launcher_entry OBJECT)
target_link_libraries(orv_launcher_entry PRIVATE orv_win)
target_link_libraries(OrvaliaLauncher PRIVATE orv_launcher_entry orv_win)
add_dependencies(OrvaliaLauncher orv_defaults_zip)
target_link_options(OrvaliaLauncher PRIVATE ${ORV_STATIC_LINK} -municode)
# A release carries no symbols.
target_link_options(OrvaliaLauncher PRIVATE $<$<CONFIG:MinSizeRel>:-s>)
set_property(TARGET OrvaliaLauncher APPEND PROPERTY INCLUDE_DIRECTORIES
             ${CMAKE_SOURCE_DIR}/res ${CMAKE_BINARY_DIR}/generated ${CMAKE_BINARY_DIR}/res)

foreach(dir framework app frame gamewnd login install update controls hotkey zip res)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/portable.cmake)
    include(${CMAKE_SOURCE_DIR}/${dir}/portable.cmake)
  endif()
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/windows.cmake)
    include(${CMAKE_SOURCE_DIR}/${dir}/windows.cmake)
  endif()
endforeach()

# Only the core system DLLs load with the program; the others load at their
# first call. A game process then announces itself to its frame without
# waiting for COM, GDI+ and WinInet to load.
set(ORV_DELAY_LOADED comctl32 ole32 oleaut32 shell32 shlwapi gdiplus wininet version msimg32 urlmon bcrypt)
find_program(ORV_DLLTOOL NAMES ${ORV_MINGW_TRIPLE}-dlltool REQUIRED)
set(ORV_DELAY_DIR ${CMAKE_BINARY_DIR}/delayload)
set(ORV_DELAY_LIBS)
foreach(dll ${ORV_DELAY_LOADED})
  list(APPEND ORV_DELAY_LIBS ${ORV_DELAY_DIR}/libdelay_${dll}.a)
endforeach()
string(REPLACE ";" "," ORV_DELAY_LIST "${ORV_DELAY_LOADED}")
set(ORV_DELAY_ABI)
if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(ORV_DELAY_ABI --underscore)
endif()
add_custom_command(OUTPUT ${ORV_DELAY_LIBS} ${ORV_DELAY_DIR}/keep-thunks.rsp
  COMMAND ${ORV_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/tools/delay-imports.py
          --nm ${CMAKE_NM} --dlltool ${ORV_DLLTOOL} --libdir ${CMAKE_FIND_ROOT_PATH}/lib
          --out ${ORV_DELAY_DIR} --dlls ${ORV_DELAY_LIST} ${ORV_DELAY_ABI}
          $<TARGET_FILE:orv_win> $<TARGET_OBJECTS:orv_launcher_entry>
  DEPENDS orv_win $<TARGET_FILE:orv_win> $<TARGET_OBJECTS:orv_launcher_entry>
          ${CMAKE_SOURCE_DIR}/tools/delay-imports.py
  COMMAND_EXPAND_LISTS
  COMMENT "Delay-load import libraries")
add_custom_target(orv_delay_imports DEPENDS ${ORV_DELAY_LIBS} ${ORV_DELAY_DIR}/keep-thunks.rsp)
add_dependencies(OrvaliaLauncher orv_delay_imports)
# Between the program's own code and the regular import libraries, so they
# win for every function they hold.
target_link_libraries(OrvaliaLauncher PRIVATE ${ORV_DELAY_LIBS})
target_link_options(OrvaliaLauncher PRIVATE @${ORV_DELAY_DIR}/keep-thunks.rsp)
set_property(TARGET OrvaliaLauncher APPEND PROPERTY LINK_DEPENDS ${ORV_DELAY_DIR}/keep-thunks.rsp)

# Files the resource script pulls in: CMake does not see them by itself.
file(GLOB_RECURSE ORV_RC_DEPS CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/res/*.png ${CMAKE_SOURCE_DIR}/res/*.bmp
     ${CMAKE_SOURCE_DIR}/res/*.ico ${CMAKE_SOURCE_DIR}/res/*.manifest
     ${CMAKE_SOURCE_DIR}/res/*.h ${CMAKE_SOURCE_DIR}/res/*.rc2)
set_source_files_properties(${ORV_RC} PROPERTIES
  OBJECT_DEPENDS "${ORV_RC_DEPS};${CMAKE_BINARY_DIR}/generated/build_config.h;${CMAKE_BINARY_DIR}/generated/launcher.manifest;${ORV_RC_EXTRA_DEPS}")

if(ORV_BUILD_TESTS)
  # Tests run under Wine, each in its own copy of a template prefix made once
  # per build tree.
  set(ORV_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wine-template)
  set(ORV_WINE_SCRATCH ${CMAKE_BINARY_DIR}/wine-scratch)
  file(WRITE ${CMAKE_BINARY_DIR}/wine-run
    "#!/bin/sh\n"
    "ORV_WINE_TEMPLATE='${ORV_WINE_TEMPLATE}' ORV_WINE_SCRATCH='${ORV_WINE_SCRATCH}' "
    "exec '${CMAKE_SOURCE_DIR}/cmake/wine-test.sh' \"$@\"\n")
  file(CHMOD ${CMAKE_BINARY_DIR}/wine-run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  add_test(NAME program.imports_only_system_dlls
           COMMAND ${CMAKE_SOURCE_DIR}/tools/check-imports.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:OrvaliaLauncher>
                   ${ORV_DELAY_LOADED})
  set_tests_properties(program.imports_only_system_dlls PROPERTIES LABELS windows)
  add_subdirectory(tests/win)
  if(EXISTS ${CMAKE_SOURCE_DIR}/tools/CMakeLists.txt)
    add_subdirectory(tools)
  endif()
endif()
