# Boots the executable twice on one fresh data folder with the analytics file
# sink: the first run writes the start-up milestones to the first two
# adapters, "first_app_init" included; the second run writes it no more.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(run first second)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QUILLMOOR_DATA_DIR=${WORK}/data
                          QUILLMOOR_ANALYTICS_FILE=${WORK}/${run}.jsonl ${QUILLMOOR} --headless --frames 10
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${run} run ended with ${rc}")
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
  message(FATAL_ERROR "the first run's milestones are missing or out of order:\n${first}")
endif()
foreach(key GameInit_LocalizationInit_OK first_LoadingView_start)
  string(FIND "${first}" "{\"adapter\":\"json\",\"call\":\"event\",\"key\":\"${key}\"}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${key} is missing:\n${first}")
  endif()
endforeach()
string(FIND "${first}" "\"adapter\":\"activation\",\"call\":\"event\"" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "an event reached the third adapter:\n${first}")
endif()
string(FIND "${second}" "first_app_init" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the second run logged first_app_init again:\n${second}")
endif()
string(FIND "${second}" "\"first_activation_as_update\":true" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the second run did not activate as an update:\n${second}")
endif()
