# The art and sound build: the SVG drawings under content/art/ become PNG
# pictures, and the sound sources under content/sound/ become WAV clips, in
# the streaming assets of the build tree (never in the source tree). Each
# source is one build step of its own, so an edit redraws only that source.
#
#   content/art/ui/<Package>/<item>.svg  -> ui/<Package>/<item>.png, <item>@2x.png
#   content/art/sprites/<name>.svg       -> art/sprites/<name>.png, <name>@2x.png
#   content/sound/<kind>/<name>.txt      -> sound/<name>.wav
#
# The pictures are drawn at the UI's two content scales (1 and 2 window
# pixels per stage pixel); the window reads the double size when it draws the
# stage larger. Drawing uses rsvg-convert (librsvg2-bin), sound uses sox;
# both run offline. A source that cannot be drawn stops the build with its
# file name, and so does a picture a layout declares without a drawing.
#
# quillmoor_art(<target> <output folder>)
function(quillmoor_art target out)
  set(art "${PROJECT_SOURCE_DIR}/content/art")
  set(sound "${PROJECT_SOURCE_DIR}/content/sound")
  find_program(QUILLMOOR_RSVG_CONVERT rsvg-convert)
  find_program(QUILLMOOR_SOX sox)
  set(outputs)
  if(NOT QUILLMOOR_RSVG_CONVERT)
    message(STATUS "art: rsvg-convert not found (librsvg2-bin): the window draws placeholders")
  else()
    file(GLOB_RECURSE svgs CONFIGURE_DEPENDS "${art}/*.svg")
    foreach(svg IN LISTS svgs)
      file(RELATIVE_PATH rel "${art}" "${svg}")
      string(REGEX REPLACE "\\.svg$" "" stem "${rel}")
      if(stem MATCHES "^ui/[^/]+/[^/]+$")
        set(base "${out}/${stem}")
      elseif(stem MATCHES "^sprites/[^/]+$")
        set(base "${out}/art/${stem}")
      else()
        message(FATAL_ERROR "art: content/art/${rel} is neither ui/<Package>/<item>.svg nor sprites/<name>.svg")
      endif()
      add_custom_command(OUTPUT "${base}.png" "${base}@2x.png"
        COMMAND ${CMAKE_COMMAND} -DRSVG=${QUILLMOOR_RSVG_CONVERT} -DSVG=${svg} -DNAME=content/art/${rel}
          -DOUT=${base} -P "${PROJECT_SOURCE_DIR}/tools/art/DrawSvg.cmake"
        DEPENDS "${svg}" "${PROJECT_SOURCE_DIR}/tools/art/DrawSvg.cmake"
        COMMENT "Drawing content/art/${rel}" VERBATIM)
      list(APPEND outputs "${base}.png" "${base}@2x.png")
    endforeach()
    _quillmoor_check_layout_pictures("${art}")
  endif()
  if(NOT QUILLMOOR_SOX)
    message(STATUS "art: sox not found: the window plays no sound")
  else()
    file(GLOB_RECURSE clips CONFIGURE_DEPENDS "${sound}/*.txt")
    foreach(clip IN LISTS clips)
      file(RELATIVE_PATH rel "${sound}" "${clip}")
      get_filename_component(name "${clip}" NAME_WE)
      add_custom_command(OUTPUT "${out}/sound/${name}.wav"
        COMMAND ${CMAKE_COMMAND} -DSOX=${QUILLMOOR_SOX} -DSOURCE=${clip} -DNAME=content/sound/${rel}
          -DOUT=${out}/sound/${name}.wav -DWORK=${CMAKE_CURRENT_BINARY_DIR}/sound-work/${name}
          -P "${PROJECT_SOURCE_DIR}/tools/art/SynthSound.cmake"
        DEPENDS "${clip}" "${PROJECT_SOURCE_DIR}/tools/art/SynthSound.cmake"
        COMMENT "Sounding content/sound/${rel}" VERBATIM)
      list(APPEND outputs "${out}/sound/${name}.wav")
    endforeach()
  endif()
  add_custom_target(${target} DEPENDS ${outputs})
endfunction()

# Every picture item a shipped layout declares ("type": "image") has its
# drawing, so a layout never ships a picture the build cannot make.
function(_quillmoor_check_layout_pictures art)
  file(GLOB layouts CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/content/ui/*/*.json")
  set(missing)
  foreach(layout IN LISTS layouts)
    file(READ "${layout}" text)
    if(NOT text MATCHES "\"type\": *\"image\"")
      continue()
    endif()
    string(JSON package GET "${text}" name)
    string(JSON count LENGTH "${text}" items)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON type ERROR_VARIABLE none GET "${text}" items ${i} type)
      if(NOT type STREQUAL "image")
        continue()
      endif()
      string(JSON item GET "${text}" items ${i} name)
      if(NOT EXISTS "${art}/ui/${package}/${item}.svg")
        list(APPEND missing "content/art/ui/${package}/${item}.svg (declared by content/ui/${package}/${package}.json)")
      endif()
    endforeach()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " lines)
    message(FATAL_ERROR "art: pictures without a drawing:\n  ${lines}")
  endif()
endfunction()
