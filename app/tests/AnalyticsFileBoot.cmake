# Boots the executable twice on one fresh data folder with the analytics file
# sink: the first run writes the start-up milestones to the first two
# adapters, "first_app_init" included; the second run writes it no more.
# Both runs work in a temporary folder of the test's own.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/TempFolder.cmake")
quillmoor_temp_folder(WORK quillmoor-boot-analytics-file)
foreach(run first second)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QUILLMOOR_DATA_DIR=${WORK}/data
                          QUILLMOOR_ANALYTICS_FILE=${WORK}/${run}.jsonl ${QUILLMOOR} --headless --frames 10
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    quillmoor_temp_folder_fail("${WORK}" "the ${run} run ended with ${rc}")
  endif()
  file(READ "${WORK}/${run}.jsonl" ${run})
endforeach()
set(expected
  [[{"adapter":"parameter","call":"event","key":"app_init"}
{"adapter":"json","call":"event","key":"app_init"}
{"adapter":"parameter","call":"event","key":"first_app_init"}
{"adapter":"json","call":"event","key":"first_app_init"}
]])
string(FIND "${first}" "${expected}" at)
if(at EQUAL -1)
  quillmoor_temp_folder_fail("${WORK}" "the first run's milestones are missing or out of order:\n${first}")
endif()
foreach(key GameInit_LocalizationInit_OK first_LoadingView_start)
  string(FIND "${first}" "{\"adapter\":\"json\",\"call\":\"event\",\"key\":\"${key}\"}" at)
  if(at EQUAL -1)
    quillmoor_temp_folder_fail("${WORK}" "${key} is missing:\n${first}")
  endif()
endforeach()
string(FIND "${first}" "\"adapter\":\"activation\",\"call\":\"event\"" at)
if(NOT at EQUAL -1)
  quillmoor_temp_folder_fail("${WORK}" "an event reached the third adapter:\n${first}")
endif()
string(FIND "${second}" "first_app_init" at)
if(NOT at EQUAL -1)
  quillmoor_temp_folder_fail("${WORK}" "the second run logged first_app_init again:\n${second}")
endif()
string(FIND "${second}" "\"first_activation_as_update\":true" at)
if(at EQUAL -1)
  quillmoor_temp_folder_fail("${WORK}" "the second run did not activate as an update:\n${second}")
endif()
file(REMOVE_RECURSE "${WORK}")
