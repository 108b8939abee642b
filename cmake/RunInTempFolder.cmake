# Runs a program as a test in a temporary folder of its own, which is also its
# working folder and holds its device data (QUILLMOOR_DATA_DIR), so every run
# starts as a fresh install and writes nothing anywhere else.
#
#   cmake -DLABEL=<name> -DPROGRAM=<program> "-DARGS=<arguments>"
#         [-DPASS=<regex>] [-DFAIL=<regex>] -P RunInTempFolder.cmake
#
# ARGS are split as a shell would; "@TEMP@" in one stands for the folder. The
# test passes, as a ctest test with these properties would, when the output
# matches PASS (without PASS: when the program ends with 0) and does not match
# FAIL. The output is printed either way; the folder is removed when the test
# passed.
include("${CMAKE_CURRENT_LIST_DIR}/TempFolder.cmake")

# The arguments come as one string: cmake splits an argument of its own
# command line such as "-PlanetID" into "-P" "lanetID", even after "--".
separate_arguments(command UNIX_COMMAND "${ARGS}")
if(NOT PROGRAM)
  message(FATAL_ERROR "RunInTempFolder.cmake: no PROGRAM to run")
endif()
list(PREPEND command "${PROGRAM}")
if(NOT LABEL)
  set(LABEL "quillmoor-run")
endif()

quillmoor_temp_folder(folder "${LABEL}")
list(TRANSFORM command REPLACE "@TEMP@" "${folder}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "QUILLMOOR_DATA_DIR=${folder}/data" ${command}
  WORKING_DIRECTORY "${folder}"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
message("${output}")

if(DEFINED PASS)
  string(REGEX MATCH "${PASS}" passed "${output}")
  if(NOT passed)
    quillmoor_temp_folder_fail("${folder}" "the output does not match \"${PASS}\" (exit ${rc})")
  endif()
elseif(NOT rc EQUAL 0)
  quillmoor_temp_folder_fail("${folder}" "the program ended with ${rc}")
endif()
if(DEFINED FAIL)
  string(REGEX MATCH "${FAIL}" failed "${output}")
  if(failed)
    quillmoor_temp_folder_fail("${folder}" "the output matches \"${FAIL}\": ${failed}")
  endif()
endif()
file(REMOVE_RECURSE "${folder}")
