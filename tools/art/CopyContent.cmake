# Copies the embedded default content into the streaming assets, without the
# art and sound sources (the build draws and synthesizes those into the same
# folder, and only what it makes ships) and without the folder's page for
# developers. Run by the build:
#   cmake -DCONTENT=<content folder> -DOUT=<streaming assets> -P CopyContent.cmake
file(MAKE_DIRECTORY "${OUT}")
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${CONTENT}" "${CONTENT}/*")
foreach(entry IN LISTS entries)
  if(entry STREQUAL "art" OR entry STREQUAL "sound" OR entry STREQUAL "README.md")
    continue()
  endif()
  file(COPY "${CONTENT}/${entry}" DESTINATION "${OUT}")
endforeach()
