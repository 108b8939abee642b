# The order of building is enforced when the project is configured: a library
# that links a library of a folder listed after it, or a listed folder that
# does not exist, fails the configure step with a message naming them.
include("${CMAKE_CURRENT_LIST_DIR}/../TempFolder.cmake")
quillmoor_temp_folder(work quillmoor-link-order)

# configure(<name> <order> <expected result> <expected message or "">)
function(configure name order expect_ok message)
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${CMAKE_CURRENT_LIST_DIR}/link-order" -B "${work}/${name}"
                          "-DORDER=${order}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_ok AND NOT rc EQUAL 0)
    quillmoor_temp_folder_fail("${work}" "${name}: the configure step failed:\n${out}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    quillmoor_temp_folder_fail("${work}" "${name}: the configure step passed:\n${out}")
  endif()
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  if(message AND NOT flat MATCHES "${message}")
    quillmoor_temp_folder_fail("${work}" "${name}: the message does not say \"${message}\":\n${out}")
  endif()
endfunction()

configure(in-order "low;high" TRUE "")
configure(upward "high;low" FALSE "layer_high \\(high\\) links layer_low \\(low\\), listed after it")
configure(missing "low;middle;high" FALSE "folders without a CMakeLists.txt: middle")
file(REMOVE_RECURSE "${work}")
