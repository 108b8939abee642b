# One drawing of the art set at the UI's two content scales. Run by the art
# build: cmake -DRSVG=<rsvg-convert> -DSVG=<source> -DNAME=<shown name> -DOUT=<stem> -P DrawSvg.cmake
get_filename_component(folder "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
foreach(scale 1 2)
  if(scale EQUAL 1)
    set(png "${OUT}.png")
  else()
    set(png "${OUT}@2x.png")
  endif()
  execute_process(COMMAND "${RSVG}" --zoom=${scale} --format=png --output "${png}.part" "${SVG}"
    RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    file(REMOVE "${png}.part")
    string(STRIP "${error}" error)
    message(FATAL_ERROR "art: ${NAME} cannot be drawn: ${error}")
  endif()
  file(RENAME "${png}.part" "${png}")
endforeach()
