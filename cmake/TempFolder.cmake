# Temporary folders for the tests that are CMake scripts: each run gets a
# folder of its own under TMPDIR (else /tmp), removed when the test passed and
# kept, its path printed, when it failed.

# quillmoor_temp_folder(<variable> <label>): makes a fresh folder named after
# <label> and sets <variable> to its path.
function(quillmoor_temp_folder variable label)
  set(base "$ENV{TMPDIR}")
  if(NOT base OR NOT IS_DIRECTORY "${base}")
    set(base "/tmp")
  endif()
  foreach(attempt RANGE 20)
    string(RANDOM LENGTH 8 suffix)
    set(folder "${base}/${label}-${suffix}")
    if(NOT EXISTS "${folder}")
      file(MAKE_DIRECTORY "${folder}")
      set(${variable} "${folder}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "cannot make a temporary folder for ${label} under ${base}")
endfunction()

# quillmoor_temp_folder_fail(<folder> <message>...): fails the test, keeping
# the folder and naming it.
function(quillmoor_temp_folder_fail folder)
  list(JOIN ARGN "" text)
  message(FATAL_ERROR "${text}\n(the test's files are kept in ${folder})")
endfunction()
