# Native Linux build: the logic that needs no Windows API, its tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets.
# With ORV_WINDOWS_BUILDS on it also drives the two Windows cross builds, so
# that one ctest run runs the native and the Windows tests.
option(ORV_SANITIZE "Build with ASan and UBSan" ON)
option(ORV_WINDOWS_BUILDS "Also build the i686 and x86_64 Windows programs" ON)
option(ORV_FUZZ "Build the libFuzzer targets (needs clang)" ON)

find_package(ZLIB REQUIRED)

if(ORV_SANITIZE)
  set(ORV_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ORV_SAN_FLAGS} -g)
  add_link_options(${ORV_SAN_FLAGS})
endif()

add_library(orv_portable STATIC)
target_include_directories(orv_portable PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orv_portable PUBLIC ZLIB::ZLIB)
target_compile_options(orv_portable PRIVATE -Wall -Wextra)

foreach(dir framework app frame gamewnd login install update controls hotkey zip)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/portable.cmake)
    include(${CMAKE_SOURCE_DIR}/${dir}/portable.cmake)
  endif()
endforeach()

if(ORV_BUILD_TESTS)
  add_subdirectory(tests/native)
  include(${CMAKE_SOURCE_DIR}/tools/native-tools.cmake)
  if(ORV_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_subdirectory(tests/fuzz)
  endif()
endif()

if(ORV_WINDOWS_BUILDS)
  include(ExternalProject)
  foreach(arch i686 x86_64)
    set(_tests ${ORV_BUILD_TESTS})
    set(_type ${CMAKE_BUILD_TYPE})
    if(arch STREQUAL "x86_64")
      # Built to keep the code 64-bit clean (compiled, warned about, linked);
      # the shipped build is the one tested, so no debug information here.
      set(_tests OFF)
      set(_type Release)
    endif()
    ExternalProject_Add(win-${arch}
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${CMAKE_BINARY_DIR}/win-${arch}
      CMAKE_GENERATOR ${CMAKE_GENERATOR}
      CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-${arch}.cmake
        -DCMAKE_BUILD_TYPE=${_type}
        -DORV_BUILD_TESTS=${_tests}
        -DORV_LOGIN_HOST=${ORV_LOGIN_HOST}
        -DORV_UPDATE_HOST=${ORV_UPDATE_HOST}
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      USES_TERMINAL_BUILD ON)
  endforeach()
  # ctest in this tree also runs the tests of the shipped (i686) build.
  file(WRITE ${CMAKE_BINARY_DIR}/windows-tests.cmake
       "subdirs(\"${CMAKE_BINARY_DIR}/win-i686\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
               ${CMAKE_BINARY_DIR}/windows-tests.cmake)
endif()
