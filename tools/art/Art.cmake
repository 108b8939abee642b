# The art and sound build: the SVG drawings under content/art/ become PNG
# pictures, and the sound sources under content/sound/ become WAV clips, in
# the streaming assets of the build tree (never in the source tree). Each
# source is one build step of its own, so an edit redraws only that source.
#
#   content/art/ui/<Package>/<item>.svg  -> ui/<Package>/<item>.png, <item>@2x.png
#   content/art/sprites/<name>.svg       -> art/sprites/<name>.png, <name>@2x.png
#   content/art/Sprites/<Folder>/<name>.svg -> Sprites/<Folder>/<name>.png, <name>@2x.png
#                                           (the picture data assets name by path, "Sprites/Skills/Dash.png")
#   content/sound/<kind>/<name>.txt      -> sound/<name>.wav (names are unique over the kinds)
#   content/sound/events.json            -> sound/events.json (what each sound event plays)
#
# The pictures are drawn at the UI's two content scales (1 and 2 window
# pixels per stage pixel); the window reads the double size when it draws the
# stage larger. Drawing uses rsvg-convert (librsvg2-bin), sound uses sox;
# both run offline. A source that cannot be drawn stops the build with its
# file name. A picture a layout names without a drawing does not: the screen
# atlas reports it (a layout may come before its drawing).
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
      elseif(stem MATCHES "^Sprites/[^/]+/[^/]+$")
        set(base "${out}/${stem}")
      else()
        message(FATAL_ERROR "art: content/art/${rel} is none of ui/<Package>/<item>.svg, sprites/<name>.svg "
                            "and Sprites/<Folder>/<name>.svg")
      endif()
      add_custom_command(OUTPUT "${base}.png" "${base}@2x.png"
        COMMAND ${CMAKE_COMMAND} -DRSVG=${QUILLMOOR_RSVG_CONVERT} -DSVG=${svg} -DNAME=content/art/${rel}
          -DOUT=${base} -P "${PROJECT_SOURCE_DIR}/tools/art/DrawSvg.cmake"
        DEPENDS "${svg}" "${PROJECT_SOURCE_DIR}/tools/art/DrawSvg.cmake"
        COMMENT "Drawing content/art/${rel}" VERBATIM)
      list(APPEND outputs "${base}.png" "${base}@2x.png")
    endforeach()
  endif()
  if(NOT QUILLMOOR_SOX)
    message(STATUS "art: sox not found: the window plays no sound")
  else()
    file(GLOB_RECURSE clips CONFIGURE_DEPENDS "${sound}/*.txt")
    foreach(clip IN LISTS clips)
      file(RELATIVE_PATH rel "${sound}" "${clip}")
      get_filename_component(name "${clip}" NAME_WE)
      if(DEFINED _sound_${name})
        message(FATAL_ERROR "art: content/sound/${rel} and content/sound/${_sound_${name}} make the same clip ${name}")
      endif()
      set(_sound_${name} "${rel}")
      add_custom_command(OUTPUT "${out}/sound/${name}.wav"
        COMMAND ${CMAKE_COMMAND} -DSOX=${QUILLMOOR_SOX} -DSOURCE=${clip} -DNAME=content/sound/${rel}
          -DOUT=${out}/sound/${name}.wav -DWORK=${CMAKE_CURRENT_BINARY_DIR}/sound-work/${name}
          -P "${PROJECT_SOURCE_DIR}/tools/art/SynthSound.cmake"
        DEPENDS "${clip}" "${PROJECT_SOURCE_DIR}/tools/art/SynthSound.cmake"
        COMMENT "Sounding content/sound/${rel}" VERBATIM)
      list(APPEND outputs "${out}/sound/${name}.wav")
    endforeach()
    # What the game's sound events play, read by the window's sound output.
    if(EXISTS "${sound}/events.json")
      add_custom_command(OUTPUT "${out}/sound/events.json"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${sound}/events.json" "${out}/sound/events.json"
        DEPENDS "${sound}/events.json" COMMENT "Copying content/sound/events.json" VERBATIM)
      list(APPEND outputs "${out}/sound/events.json")
    endif()
  endif()
  add_custom_target(${target} DEPENDS ${outputs})
endfunction()
