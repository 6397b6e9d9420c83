# Shared build settings for every target of the project.

add_library(kestrel_warnings INTERFACE)
# Locals shadowing locals: clang (the fuzz build) spells it its own way.
target_compile_options(kestrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> $<$<CXX_COMPILER_ID:Clang>:-Wshadow-uncaptured-local>
  -Wnon-virtual-dtor -Wno-unused-parameter)
if(KESTREL_WERROR)
  target_compile_options(kestrel_warnings INTERFACE -Werror)
endif()

if(KESTREL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  # GCC's flow analysis gives false "may be used uninitialized" warnings on
  # std::optional when the sanitizers instrument the code; the normal build
  # keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing: every object is instrumented for libFuzzer's coverage and for
# AddressSanitizer; only the fuzz targets link libFuzzer itself
# (-fsanitize=fuzzer, in fuzz/CMakeLists.txt).
if(KESTREL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()

# kestrel_library(NAME folder DEPS ...)
# One library per folder. Sources are picked up by glob so that adding a class
# is adding its two files; CONFIGURE_DEPENDS re-runs the glob on each build.
function(kestrel_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(cpp_srcs ${srcs})
  list(FILTER cpp_srcs INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_srcs)
    # Headers only (or a library whose first class has not landed yet): an
    # interface library, so that the targets that name it still configure.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS} ${ARG_PRIVATE_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE kestrel_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# Libraries whose classes register themselves at static-initialisation time
# must be linked whole, or the linker drops the object files nothing names.
# The archive is named once inside --whole-archive (so every member is kept)
# and once as a normal dependency (for its include directories, its own
# dependencies and the relink when it changes); the second mention adds nothing.
function(kestrel_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE ${lib})
    get_target_property(lib_type ${lib} TYPE)
    if(lib_type STREQUAL "INTERFACE_LIBRARY")
      continue()  # no archive to keep whole
    endif()
    # One option per library: CMake removes repeated options, so separate
    # --whole-archive/--no-whole-archive items would be dropped after the first.
    target_link_options(${target} PRIVATE
      "LINKER:--whole-archive,$<TARGET_FILE:${lib}>,--no-whole-archive")
  endforeach()
endfunction()

# kestrel_test(NAME DIR LIBS ...): one GoogleTest executable per library.
function(kestrel_test name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    message(STATUS "${name}: no test sources in ${dir} yet, skipped")
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE kestrel_warnings kestrel_test_support GTest::gtest GTest::gmock)
  kestrel_link_whole(${name} ${ARG_LIBS})
  # NO_PRETTY_*: CTest names are the GoogleTest names (no "# GetParam() = ..." dumps).
  # The test environment (resources, audio sink) is set by tests/support/TestMain.cpp.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES NO_PRETTY_TYPES)
endfunction()
