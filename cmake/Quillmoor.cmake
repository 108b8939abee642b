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
  target_link_options(quillmoor_options INTERFACE -fsanitize=address,undefined)
endif()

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
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${inc}")
    target_link_libraries(${target} INTERFACE quillmoor_options ${ARG_DEPS} ${ARG_PACKAGES})
  endif()
endfunction()

# quillmoor_tests(<library> [DEPS <targets>...])
#
# Builds tests/*.cpp of the calling folder into <library>_tests and registers
# each GoogleTest case with CTest.
function(quillmoor_tests library)
  if(NOT QUILLMOOR_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${library}_tests ${sources})
  target_link_libraries(${library}_tests PRIVATE ${library} ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${library}_tests PRIVATE
    QUILLMOOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUILLMOOR_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${library}_tests
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "QUILLMOOR_DATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/testdata")
endfunction()
