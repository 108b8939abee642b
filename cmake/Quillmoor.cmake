# Shared build rules for every library, test and tool of the project.

add_library(quillmoor_options INTERFACE)
target_compile_options(quillmoor_options INTERFACE
  -Wall -Wextra
  # Simulation and map code must compute alike on every peer: no fused
  # multiply-add contraction and no fast-math, whatever the optimisation level.
  -ffp-contract=off -fno-fast-math)
if(QUILLMOOR_WERROR)
  target_compile_options(quillmoor_options INTERFACE -Werror)
endif()
if(QUILLMOOR_SANITIZE)
  target_compile_options(quillmoor_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # Every check site keeps a record that points at its source location (some
  # twelve million in the game's executable). Linked at fixed addresses, those
  # pointers need no relocation when a program starts: the programs are a
  # third smaller and each test process starts in half the time. Shipped
  # builds are not sanitized and stay position-independent.
  target_link_options(quillmoor_options INTERFACE -fsanitize=address,undefined -no-pie)
endif()

# Split debug information (the release preset): each object's DWARF goes to a
# .dwo file beside it, so the linker never reads it and links stay short.
# DWARF 4, because Debian 12's gdb fails on a package of split DWARF 5 units.
if(QUILLMOOR_SPLIT_DEBUG)
  target_compile_options(quillmoor_options INTERFACE -gsplit-dwarf -gdwarf-4)
endif()

# quillmoor_ship_stripped(<executable>)
#
# With split debug information, packs the executable's debug information into
# <file>.dwp and <file>.debug beside it and strips the executable itself,
# which keeps a link to <file>.debug: the debugger loads both from beside the
# executable, and what ships is the small stripped file.
function(quillmoor_ship_stripped target)
  if(NOT QUILLMOOR_SPLIT_DEBUG)
    return()
  endif()
  find_program(QUILLMOOR_DWP NAMES llvm-dwp-14 llvm-dwp REQUIRED)
  set(file "$<TARGET_FILE:${target}>")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${QUILLMOOR_DWP}" -e "${file}" -o "${file}.dwp"
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "${file}" "${file}.debug"
    COMMAND "${CMAKE_OBJCOPY}" --strip-all "--add-gnu-debuglink=${file}.debug" "${file}"
    COMMENT "Stripping ${target}, its debug information in ${target}.debug and ${target}.dwp"
    VERBATIM)
endfunction()

# Precompiled headers of the libraries: the standard and library headers that
# most of the project's files include, parsed once per library instead of once
# per file. (The test programs compile in batches, which shares them as well.)
set(QUILLMOOR_PCH_HEADERS <algorithm> <chrono> <functional> <map> <memory> <optional> <sstream> <string>
  <string_view> <unordered_map> <variant> <vector> <nlohmann/json.hpp>)

# Every target compiles with the same options (quillmoor_options), so one
# target parses the headers and the others reuse its precompiled file: once a
# tree, not once a library (about 100 MB each). The other targets' own
# definitions name nothing in these headers; should a flag ever make the file
# unusable, -Winvalid-pch under -Werror says so instead of a silently slower
# build.
if(QUILLMOOR_PCH)
  add_library(quillmoor_pch OBJECT "${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cpp")
  find_package(nlohmann_json 3 REQUIRED)
  target_link_libraries(quillmoor_pch PRIVATE quillmoor_options nlohmann_json::nlohmann_json)
  target_precompile_headers(quillmoor_pch PRIVATE ${QUILLMOOR_PCH_HEADERS})
endif()

# quillmoor_precompile(<target>)
#
# Gives a target that compiles many of the project's files (a library, a test
# program, or a check that compiles its sources itself) the precompiled
# headers above.
function(quillmoor_precompile target)
  if(QUILLMOOR_PCH)
    target_precompile_headers(${target} REUSE_FROM quillmoor_pch)
  endif()
endfunction()

# quillmoor_library(<target> [DEPS <targets>...] [PACKAGES <imported targets>...]
#                   [EXCLUDE <subfolder>...])
#
# Builds every .cpp below the calling folder (tests/, bench/ and the EXCLUDEd
# subfolders aside) into one static library. Its headers are included by
# their path from the repository root ("core/hub/MessageHub.h"), and only by
# the libraries that link it: the public include folder holds one link to
# this folder alone, so an include of a folder one does not depend on fails
# to build.
function(quillmoor_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PACKAGES;EXCLUDE" ${ARGN})
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/(tests|bench|tools)/")
  foreach(sub IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  set(inc "${PROJECT_BINARY_DIR}/include/${target}")
  get_filename_component(link_parent "${inc}/${rel}" DIRECTORY)
  file(MAKE_DIRECTORY "${link_parent}")
  if(NOT EXISTS "${inc}/${rel}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${inc}/${rel}" SYMBOLIC)
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${inc}")
    target_link_libraries(${target} PUBLIC quillmoor_options ${ARG_DEPS} ${ARG_PACKAGES})
    quillmoor_precompile(${target})
    if(QUILLMOOR_UNITY_LIBS)
      quillmoor_unity(${target})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${inc}")
    target_link_libraries(${target} INTERFACE quillmoor_options ${ARG_DEPS} ${ARG_PACKAGES})
  endif()
endfunction()

# quillmoor_unity_tests(<test program>)
#
# Compiles the test files of one program in batches (QUILLMOOR_UNITY_TESTS).
function(quillmoor_unity_tests target)
  if(QUILLMOOR_UNITY_TESTS)
    quillmoor_unity(${target})
  endif()
endfunction()

# quillmoor_unity(<target>)
#
# Compiles a target's files a few at a time as one file each: they share their
# headers, and the templates those instantiate (GoogleTest, JSON, the
# engine's) are then compiled once per batch instead of once per file. GCC
# warns of a type without linkage inside another once a file is included into
# another (a test's fixture of an anonymous namespace, a coroutine's frame);
# each file is included once, so it is harmless here.
function(quillmoor_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUILLMOOR_UNITY_BATCH_SIZE})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# quillmoor_tests(<library> [DEPS <targets>...] [APART <label> <gtest filter>] [COST <n>])
#
# Builds tests/*.cpp of the calling folder into <library>_tests and registers
# each GoogleTest case with CTest. The test programs' main (platform/testing)
# gives each process a device data folder of its own; a test that writes
# files writes them under a loom::TempFolder. The cases matching the APART
# filter carry the label instead (and up to 15 minutes each): the test preset
# leaves them out, `ctest -L <label>` runs them. COST marks a program of long
# cases: a parallel ctest starts them before the short ones, so they do not
# trail at the end of the run (a clean tree has no timings of its own yet).
function(quillmoor_tests library)
  if(NOT QUILLMOOR_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "COST" "DEPS;APART" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${library}_tests ${sources})
  target_link_libraries(${library}_tests PRIVATE ${library} ${ARG_DEPS} loom_testing_main GTest::gtest GTest::gmock)
  quillmoor_unity_tests(${library}_tests)
  quillmoor_precompile(${library}_tests)
  target_compile_definitions(${library}_tests PRIVATE
    QUILLMOOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUILLMOOR_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  if(ARG_APART)
    list(GET ARG_APART 0 label)
    list(GET ARG_APART 1 filter)
    gtest_discover_tests(${library}_tests
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      TEST_FILTER "-${filter}"
      PROPERTIES COST ${ARG_COST})
    gtest_discover_tests(${library}_tests
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      TEST_FILTER "${filter}"
      PROPERTIES LABELS "${label}" TIMEOUT 900)
  else()
    gtest_discover_tests(${library}_tests
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# quillmoor_add_folders(<folder>...)
#
# Adds the folders in the order of building and checks that order: every
# library (and its tests' own helper libraries) may link only libraries of its
# own folder or of a folder listed before it, so the list stays the layering
# the code really has. A listed folder without a CMakeLists.txt is an error,
# so the list names only what exists.
function(quillmoor_add_folders)
  set(missing "")
  foreach(folder IN LISTS ARGN)
    if(EXISTS "${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt")
      add_subdirectory("${PROJECT_SOURCE_DIR}/${folder}" "${PROJECT_BINARY_DIR}/${folder}")
    else()
      list(APPEND missing "${folder}")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "The order of building lists folders without a CMakeLists.txt: ${missing}")
  endif()
  quillmoor_check_link_order(${ARGN})
endfunction()

# The targets defined in `dir` and in the folders it adds itself.
function(_quillmoor_folder_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _quillmoor_folder_targets("${sub}" sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# quillmoor_check_link_order(<folder>...)
#
# Fails the configure step when a library of a listed folder links a library
# of a folder listed after it. Executables (tests, tools, benchmarks) may link
# upwards: they are not part of any layer.
function(quillmoor_check_link_order)
  set(index 0)
  foreach(folder IN LISTS ARGN)
    _quillmoor_folder_targets("${PROJECT_SOURCE_DIR}/${folder}" targets)
    foreach(target IN LISTS targets)
      set(_order_${target} ${index})
      set(_folder_${target} "${folder}")
    endforeach()
    list(APPEND all_targets ${targets})
    math(EXPR index "${index} + 1")
  endforeach()
  set(broken "")
  foreach(target IN LISTS all_targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY)$")
      continue()
    endif()
    set(links "")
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
    list(REMOVE_DUPLICATES links)
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(DEFINED _order_${link} AND _order_${link} GREATER _order_${target})
        list(APPEND broken
          "  ${target} (${_folder_${target}}) links ${link} (${_folder_${link}}), listed after it")
      endif()
    endforeach()
  endforeach()
  if(broken)
    list(JOIN broken "\n" broken)
    message(FATAL_ERROR "A library links a library above it in the order of building "
                        "(QUILLMOOR_FOLDERS in the top-level CMakeLists.txt):\n${broken}")
  endif()
endfunction()
