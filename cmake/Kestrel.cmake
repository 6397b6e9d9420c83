# Shared build settings for every target of the project.

add_library(kestrel_warnings INTERFACE)
# Locals shadowing locals: clang (the fuzz build) spells it its own way.
target_compile_options(kestrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> $<$<CXX_COMPILER_ID:Clang>:-Wshadow-uncaptured-local>
  -Wnon-virtual-dtor -Wno-unused-parameter)
if(KESTREL_WERROR)
  target_compile_options(kestrel_warnings INTERFACE -Werror)
endif()

# Faster links. The debug information of each object stays in its own .dwo
# file beside it, so the linker no longer copies it into every test program
# (debuggers read it from there); mold, when installed, links in a fraction
# of the default linker's time.
if(CMAKE_BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$" AND NOT KESTREL_FUZZ)
  add_compile_options(-gsplit-dwarf)
endif()

# How much debug information the build writes. "lines" (-g1: functions and
# line tables, so a crash's backtrace names files and lines) compiles in
# about half the time of "full" (-g: types and locals too, for a debugger
# session), which is what keeps a clean build on two cores in CI's time.
set(KESTREL_DEBUG_INFO "lines" CACHE STRING "Debug information: lines (-g1) or full (-g)")
set_property(CACHE KESTREL_DEBUG_INFO PROPERTY STRINGS lines full)
if(KESTREL_DEBUG_INFO STREQUAL "lines" AND CMAKE_BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$" AND NOT KESTREL_FUZZ)
  add_compile_options(-g1)
elseif(NOT KESTREL_DEBUG_INFO MATCHES "^(lines|full)$")
  message(FATAL_ERROR "KESTREL_DEBUG_INFO is \"${KESTREL_DEBUG_INFO}\": it takes lines or full")
endif()
find_program(KESTREL_MOLD mold)
if(KESTREL_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=mold)
endif()

# Unity builds: each target compiles its sources in batches, one compiler run
# per batch of KESTREL_UNITY_BATCH_SIZE files, so the standard library and the
# platform's headers are read once a batch instead of once a file. This is what
# makes a clean build (CI's) fast. An incremental build recompiles the whole
# batch of a changed file and ccache only reuses a batch when all its files are
# unchanged, so a build given a compiler launcher (ccache) keeps one compiler
# run per file unless asked: -DKESTREL_UNITY_BUILD=ON or OFF decides either way.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(kestrel_unity_default OFF)
else()
  set(kestrel_unity_default ON)
endif()
option(KESTREL_UNITY_BUILD "Compile each target's sources in batches (unity build)" ${kestrel_unity_default})
set(KESTREL_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per unity batch")

# kestrel_unity(TARGET...): the unity setting of the project for these targets.
# A source that cannot share a batch is marked in its CMakeLists with
# SKIP_UNITY_BUILD_INCLUSION and a comment saying why.
# Sharing a batch, a source's file-local types look to GCC as if a header
# declared them: its check that a header's class holds no type of an anonymous
# namespace (-Wsubobject-linkage) would flag every source that does so. The
# per-file build keeps the check.
if(KESTREL_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(kestrel_warnings INTERFACE -Wno-subobject-linkage)
endif()

function(kestrel_unity)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ${KESTREL_UNITY_BUILD}
      UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${KESTREL_UNITY_BATCH_SIZE})
  endforeach()
endfunction()

if(KESTREL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  # GCC's flow analysis gives false "may be used uninitialized" warnings on
  # std::optional when the sanitizers instrument the code; the normal build
  # keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=address,undefined)
  # The leak check's suppressions (libraries that keep process-wide caches):
  # every test, and every program a test launches, runs with them.
  set(KESTREL_LSAN_SUPPRESSIONS "${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
  # The list names functions of libraries built without frame pointers: the
  # leak check unwinds each allocation's stack in full to see them.
  # intercept_tls_get_addr=0: once the web engine is loaded, following the
  # thread-local blocks that __tls_get_addr hands out makes the leak check's
  # stop-the-world tracer fault on memory the engine keeps reserved, and the
  # check dies instead of reporting.
  set(KESTREL_LSAN_OPTIONS
      "suppressions=${KESTREL_LSAN_SUPPRESSIONS}:fast_unwind_on_malloc=0:intercept_tls_get_addr=0")
endif()

# Fuzzing: every object is instrumented for libFuzzer's coverage and for
# AddressSanitizer; only the fuzz targets link libFuzzer itself
# (-fsanitize=fuzzer, in fuzz/CMakeLists.txt).
if(KESTREL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()

# kestrel_library(NAME [EXCLUDE_REGEX regex] PUBLIC_DEPS ... PRIVATE_DEPS ...)
# One library per folder. Sources are picked up by glob so that adding a class
# is adding its two files; CONFIGURE_DEPENDS re-runs the glob on each build.
function(kestrel_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE_REGEX" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # Files of the folder that belong to another target (a program's main).
  if(ARG_EXCLUDE_REGEX)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE_REGEX}")
  endif()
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
  kestrel_unity(${name})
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

# kestrel_test(NAME DIR [PROCESSORS N] LIBS ...): one GoogleTest executable
# per library. PROCESSORS: the cores each of its tests keeps busy (a test that
# runs an X server, GTK and the web engine's processes: CTest then runs fewer
# of them at once, so that their own crowd does not set their times).
# TWO_PROCESSORS <GoogleTest filter>: the tests it matches alone count two
# cores each (a program's tests that run programs in windows, beside quick
# ones that do not).
function(kestrel_test name dir)
  cmake_parse_arguments(ARG "" "PROCESSORS;TWO_PROCESSORS" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    message(STATUS "${name}: no test sources in ${dir} yet, skipped")
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE kestrel_warnings kestrel_test_support GTest::gtest GTest::gmock)
  kestrel_unity(${name})
  # The tests' own sources are optimised for debugging (-Og: half the compile
  # time of -O2, full debug information); the libraries under test keep the
  # build type's optimisation.
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${name} PRIVATE -Og)
  endif()
  kestrel_link_whole(${name} ${ARG_LIBS})
  # NO_PRETTY_*: CTest names are the GoogleTest names (no "# GetParam() = ..." dumps).
  # The test environment (resources, audio sink) is set by tests/support/TestMain.cpp;
  # the sanitizer build adds the leak check's suppressions, inherited by the
  # programs the tests launch.
  # Each test is labelled with its program, so that a run can pick programs
  # (`ctest -L`, as scripts/test.sh does for its run under a moved clock).
  set(test_properties PROPERTIES LABELS ${name})
  if(KESTREL_SANITIZE)
    list(APPEND test_properties ENVIRONMENT "LSAN_OPTIONS=${KESTREL_LSAN_OPTIONS}")
  endif()
  if(ARG_PROCESSORS)
    list(APPEND test_properties PROCESSORS ${ARG_PROCESSORS})
  endif()
  if(ARG_TWO_PROCESSORS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES NO_PRETTY_TYPES
                         TEST_FILTER "-${ARG_TWO_PROCESSORS}" ${test_properties})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES NO_PRETTY_TYPES
                         TEST_FILTER "${ARG_TWO_PROCESSORS}" ${test_properties} PROCESSORS 2)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES NO_PRETTY_TYPES ${test_properties})
  endif()
endfunction()

# ---- bundles -----------------------------------------------------------------
# The program's resources are assembled in the build tree, in
# ${KESTREL_BUNDLE_DIR} (<build>/resources): every file of resources/ and every
# interface file (<Class>.ui.xml) that lives beside its class in the source
# tree, copied into its bundle. Programs in the build tree find that folder
# first (core::Bundle::mainBundle looks beside the executable and above it);
# the tests are pointed at it by tests/support. Its Info.json names the radio;
# an application with a name of its own has a main bundle of its own
# (kestrel_application_bundle).
set(KESTREL_BUNDLE_DIR ${PROJECT_BINARY_DIR}/resources)

# kestrel_application_bundle(<dir> INFO <Info.json> [LEAVE_OUT <path>...])
# A program's own main bundle in <dir>, where the program finds it before
# the shared one (put it in the program's build folder, as "resources"):
# every file of ${KESTREL_BUNDLE_DIR} but its Info.json and the files whose
# source is a LEAVE_OUT path or lies under a LEAVE_OUT folder, and INFO as
# its Info.json (the program's name and version). kestrel_desktop_application's BUNDLE is that
# folder. Made by kestrel_assemble_bundles with the shared bundle.
function(kestrel_application_bundle dir)
  cmake_parse_arguments(ARG "" "INFO" "LEAVE_OUT" ${ARGN})
  if(NOT ARG_INFO)
    message(FATAL_ERROR "kestrel_application_bundle(${dir}): INFO names the bundle's Info.json")
  endif()
  set_property(GLOBAL APPEND PROPERTY KESTREL_APPLICATION_BUNDLES ${dir})
  set_property(GLOBAL PROPERTY KESTREL_APPLICATION_BUNDLE_INFO_${dir} ${ARG_INFO})
  set_property(GLOBAL PROPERTY KESTREL_APPLICATION_BUNDLE_LEAVE_OUT_${dir} "${ARG_LEAVE_OUT}")
endfunction()

# kestrel_interface_files(TARGET [BUNDLE <folder under resources/>])
# Every *.ui.xml under the current source folder (its sub-folders included)
# goes into the bundle: the main bundle without BUNDLE, else the named one
# (`BrivoKitResources.bundle`). A screen added to a family folder is picked up
# by the glob: nothing else to list. Two interface files of one name in one
# bundle stop the configuration.
function(kestrel_interface_files target)
  cmake_parse_arguments(ARG "" "BUNDLE" "" ${ARGN})
  if(ARG_BUNDLE MATCHES "(^/|\\.\\.)")
    message(FATAL_ERROR "${target}: the bundle '${ARG_BUNDLE}' must be a folder inside resources/")
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.ui.xml)
  foreach(file ${files})
    get_filename_component(name ${file} NAME)
    if(ARG_BUNDLE)
      set(destination ${ARG_BUNDLE}/${name})
    else()
      set(destination ${name})
    endif()
    set_property(GLOBAL APPEND PROPERTY KESTREL_BUNDLE_ENTRIES "${destination}|${file}")
  endforeach()
endfunction()

# kestrel_assemble_bundles(): once, after every library's folder was read.
# Makes the target `kestrel_bundles` (part of `all`) that copies the files when
# they change, and removes from the build's resources what is no longer there.
function(kestrel_assemble_bundles)
  set(source_root ${PROJECT_SOURCE_DIR}/resources)
  file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS RELATIVE ${source_root} ${source_root}/*)
  set(entries)
  foreach(relative ${resource_files})
    list(APPEND entries "${relative}|${source_root}/${relative}")
  endforeach()
  get_property(interface_entries GLOBAL PROPERTY KESTREL_BUNDLE_ENTRIES)
  list(APPEND entries ${interface_entries})

  set(outputs)
  set(destinations)
  set(sources)
  foreach(entry ${entries})
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} destination)
    math(EXPR after "${bar} + 1")
    string(SUBSTRING "${entry}" ${after} -1 source)
    list(FIND destinations ${destination} seen)
    if(NOT seen EQUAL -1)
      list(GET sources ${seen} first)
      message(FATAL_ERROR "two files for resources/${destination}: ${first} and ${source}")
    endif()
    list(APPEND destinations ${destination})
    list(APPEND sources ${source})
    set(output ${KESTREL_BUNDLE_DIR}/${destination})
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${output}
      DEPENDS ${source}
      COMMENT "Bundling resources/${destination}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  kestrel_remove_stale_bundle_files(${KESTREL_BUNDLE_DIR} "${destinations}")

  # Each application's own bundle: the same files but Info.json and those
  # it leaves out, and its own Info.json.
  get_property(bundles GLOBAL PROPERTY KESTREL_APPLICATION_BUNDLES)
  foreach(dir ${bundles})
    get_property(info GLOBAL PROPERTY KESTREL_APPLICATION_BUNDLE_INFO_${dir})
    get_property(leave_out GLOBAL PROPERTY KESTREL_APPLICATION_BUNDLE_LEAVE_OUT_${dir})
    file(RELATIVE_PATH shown ${PROJECT_BINARY_DIR} ${dir})
    set(kept Info.json)
    add_custom_command(OUTPUT ${dir}/Info.json
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${info} ${dir}/Info.json
      DEPENDS ${info} COMMENT "Bundling ${shown}/Info.json" VERBATIM)
    list(APPEND outputs ${dir}/Info.json)
    foreach(destination source IN ZIP_LISTS destinations sources)
      if(destination STREQUAL "Info.json")
        continue()
      endif()
      set(left FALSE)
      foreach(path ${leave_out})
        string(FIND "${source}" "${path}/" under)
        if(source STREQUAL path OR under EQUAL 0)
          set(left TRUE)
        endif()
      endforeach()
      if(left)
        continue()
      endif()
      list(APPEND kept ${destination})
      add_custom_command(OUTPUT ${dir}/${destination}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${dir}/${destination}
        DEPENDS ${source} COMMENT "Bundling ${shown}/${destination}" VERBATIM)
      list(APPEND outputs ${dir}/${destination})
    endforeach()
    kestrel_remove_stale_bundle_files(${dir} "${kept}")
  endforeach()
  add_custom_target(kestrel_bundles ALL DEPENDS ${outputs})
endfunction()

# A file removed or moved in the sources leaves the bundle's copy in <dir>
# too (the files other rules draw into the bundle stay: the applications'
# icons, KESTREL_BUNDLE_GENERATED, as absolute paths).
function(kestrel_remove_stale_bundle_files dir destinations)
  get_property(generated GLOBAL PROPERTY KESTREL_BUNDLE_GENERATED)
  file(GLOB_RECURSE built RELATIVE ${dir} ${dir}/*)
  foreach(relative ${built})
    list(FIND destinations ${relative} found)
    list(FIND generated ${dir}/${relative} drawn)
    if(found EQUAL -1 AND drawn EQUAL -1)
      file(REMOVE ${dir}/${relative})
    endif()
  endforeach()
endfunction()

# kestrel_check_links(FORBIDDEN regex RULE text DIRECTORIES dirs... [ALLOWED dirs...])
# A layering rule: a target defined under DIRECTORIES (outside the ALLOWED
# folders) that links a library whose name matches FORBIDDEN stops the
# configuration with RULE. Used for "only the two applications reach the
# window host" and "the news never uses the radio".
function(kestrel_check_links)
  cmake_parse_arguments(ARG "" "FORBIDDEN;RULE" "ALLOWED;DIRECTORIES" ${ARGN})
  set(pending ${ARG_DIRECTORIES})
  while(pending)
    list(POP_FRONT pending dir)
    if(NOT IS_DIRECTORY ${dir} OR dir IN_LIST ARG_ALLOWED)
      continue()
    endif()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      if(target MATCHES "^(${ARG_FORBIDDEN})$")
        continue()
      endif()
      get_target_property(type ${target} TYPE)
      set(links)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${target} LINK_LIBRARIES)
        if(direct)
          list(APPEND links ${direct})
        endif()
      endif()
      get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND links ${interface})
      endif()
      if(links MATCHES "(^|[;:<>,])(${ARG_FORBIDDEN})($|[;:<>,])")
        message(FATAL_ERROR "${target} (${dir}) links ${CMAKE_MATCH_2}: ${ARG_RULE}")
      endif()
    endforeach()
  endwhile()
endfunction()

# ---- the applications on the desktop -------------------------------------------
# Where the applications' screenshots (tools/devserver/data/appstream/, which
# scripts/make-screenshots.sh draws) are published, for their AppStream
# metadata. Empty by default: the metadata then names no screenshot, since a
# software centre (and appstreamcli validate) fetches each one it names, and
# an address only a developer's machine answers fails everywhere else.
set(KESTREL_APPSTREAM_SCREENSHOTS_URL "" CACHE STRING
  "Base URL (https, no trailing slash) where the applications' screenshots are published; empty: the AppStream metadata names none")
if(KESTREL_APPSTREAM_SCREENSHOTS_URL AND NOT KESTREL_APPSTREAM_SCREENSHOTS_URL MATCHES "^https?://[^\"<>&]+[^/]$")
  message(FATAL_ERROR "KESTREL_APPSTREAM_SCREENSHOTS_URL must be an http or https URL without a trailing slash, "
                      "not '${KESTREL_APPSTREAM_SCREENSHOTS_URL}'")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/KestrelDesktopExec.cmake)
# The sizes of the icon theme the applications' icons are made in.
set(KESTREL_ICON_SIZES 48 64 128 256)

# kestrel_desktop_application(<name> PROGRAM <target> ENTRY <name.desktop.in>
#                             ICON <name.svg> METAINFO <id.metainfo.xml.in>
#                             [BUNDLE <dir>])
# An application on the desktop, under its name (the program's, its desktop
# entry's and its icon's), whose main bundle is BUNDLE (its own, made by
# kestrel_application_bundle) or else the shared ${KESTREL_BUNDLE_DIR}:
# - the build puts in <build>/share its desktop entry (running the program of
#   the build), its icon (the SVG, and PNGs of KESTREL_ICON_SIZES that
#   kestrel-render-icon draws from it, also drawn into the main bundle for the
#   window) and its AppStream metadata;
# - `cmake --install` puts, in the component <name>, the program with the
#   bundle in <prefix>/libexec/<name>, and the same files under
#   <prefix>/share, the entry running the installed program: one component
#   holds a whole application (an entry never names a program its component
#   lacks).
# In the templates @KESTREL_APP_EXEC@ is the program's path, quoted for the
# Exec key (kestrel_desktop_exec_argument, cmake/KestrelDesktopExec.cmake),
# and @KESTREL_APPSTREAM_SCREENSHOTS_URL@ where the screenshots are
# published; the metadata's <screenshots> is left out when that is empty.
function(kestrel_desktop_application name)
  cmake_parse_arguments(ARG "" "PROGRAM;ENTRY;ICON;METAINFO;BUNDLE" "" ${ARGN})
  if(NOT ARG_BUNDLE)
    set(ARG_BUNDLE ${KESTREL_BUNDLE_DIR})
  endif()
  get_filename_component(metainfo_name ${ARG_METAINFO} NAME)
  string(REGEX REPLACE "\\.in$" "" metainfo_name ${metainfo_name})
  set(share ${PROJECT_BINARY_DIR}/share)
  set(outputs)

  # The icon: the SVG as it is, and each size drawn from it.
  set(svg ${share}/icons/hicolor/scalable/apps/${name}.svg)
  add_custom_command(OUTPUT ${svg}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARG_ICON} ${svg}
    DEPENDS ${ARG_ICON} COMMENT "Icon ${name}.svg" VERBATIM)
  list(APPEND outputs ${svg})
  install(FILES ${ARG_ICON} DESTINATION share/icons/hicolor/scalable/apps RENAME ${name}.svg COMPONENT ${name})
  foreach(size ${KESTREL_ICON_SIZES})
    set(png ${share}/icons/hicolor/${size}x${size}/apps/${name}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${share}/icons/hicolor/${size}x${size}/apps
      COMMAND kestrel-render-icon ${ARG_ICON} ${png} ${size}
      DEPENDS ${ARG_ICON} kestrel-render-icon COMMENT "Icon ${name} at ${size}x${size}" VERBATIM)
    list(APPEND outputs ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT ${name})
    # The same picture in the main bundle, where the window takes its icon
    # from: drawn PNGs, so that the running program never loads the SVG
    # loader (some 6 MB of resident memory) to show its own icon.
    set(bundled icons/hicolor/${size}x${size}/apps/${name}.png)
    add_custom_command(OUTPUT ${ARG_BUNDLE}/${bundled}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${png} ${ARG_BUNDLE}/${bundled}
      DEPENDS ${png} COMMENT "Bundling ${bundled}" VERBATIM)
    list(APPEND outputs ${ARG_BUNDLE}/${bundled})
    set_property(GLOBAL APPEND PROPERTY KESTREL_BUNDLE_GENERATED ${ARG_BUNDLE}/${bundled})
  endforeach()

  # The AppStream metadata, beside the entry.
  file(READ ${ARG_METAINFO} metainfo)
  if(NOT KESTREL_APPSTREAM_SCREENSHOTS_URL)
    string(REGEX REPLACE "\n[ ]*<screenshots>.*</screenshots>" "" metainfo "${metainfo}")
  endif()
  file(CONFIGURE OUTPUT ${share}/metainfo/${metainfo_name} CONTENT "${metainfo}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_METAINFO})
  install(FILES ${share}/metainfo/${metainfo_name} DESTINATION share/metainfo COMPONENT ${name})

  # The entry of the build runs the build's program.
  # (The program is in the build folder of the directory that made it.)
  get_target_property(program_dir ${ARG_PROGRAM} BINARY_DIR)
  kestrel_desktop_exec_argument(KESTREL_APP_EXEC "${program_dir}/")
  string(REGEX REPLACE "\"$" "$<TARGET_FILE_NAME:${ARG_PROGRAM}>\"" KESTREL_APP_EXEC "${KESTREL_APP_EXEC}")
  configure_file(${ARG_ENTRY} ${CMAKE_CURRENT_BINARY_DIR}/${name}.desktop.build @ONLY)
  file(GENERATE OUTPUT ${share}/applications/${name}.desktop INPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.desktop.build)

  add_custom_target(${name}_desktop ALL DEPENDS ${outputs})
  add_dependencies(${ARG_PROGRAM} ${name}_desktop)  # its window's icon, in the bundle

  # The installed application: the program and its bundle, then the entry,
  # which names the installed program by its path under the prefix the
  # installation is given (`--prefix`), known only then.
  install(TARGETS ${ARG_PROGRAM} RUNTIME DESTINATION libexec/${name} COMPONENT ${name})
  install(DIRECTORY ${ARG_BUNDLE}/ DESTINATION libexec/${name}/resources COMPONENT ${name})
  set(KESTREL_APP_EXEC "@KESTREL_APP_INSTALLED_EXEC@")
  configure_file(${ARG_ENTRY} ${CMAKE_CURRENT_BINARY_DIR}/${name}.desktop.install @ONLY)
  install(CODE "
    get_filename_component(KESTREL_APP_PREFIX \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
    include(\"${PROJECT_SOURCE_DIR}/cmake/KestrelDesktopExec.cmake\")
    kestrel_desktop_exec_argument(KESTREL_APP_INSTALLED_EXEC \"\${KESTREL_APP_PREFIX}/libexec/${name}/${name}\")
    configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/${name}.desktop.install\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${name}.desktop\" @ONLY)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${name}.desktop\")
  " COMPONENT ${name})
endfunction()
