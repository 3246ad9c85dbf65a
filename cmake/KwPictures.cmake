# kw_add_pictures(TARGET QRC [INK COLOUR] [SVG_SOURCES FILE...] [PNG_SOURCES FILE...]): the
# target's flat SVG pictures. Where Qt Svg is built they are drawn as vectors; where it is
# not (the Windows cross-build, whose Qt comes without it) or KW_PNG_PICTURES is set, each is
# rendered to a 256-pixel PNG at build time and stored under the same resource name, so the
# code finds every picture where it always does. With INK, the outline colour the code
# replaces by the palette's, every picture is rendered twice, its ink black (NAME.svg) and
# white (NAME.svg.white): the two give each pixel's ink coverage, so the code can still paint
# the outlines in any colour. The code that reads the pictures in the form chosen joins the
# target: SVG_SOURCES or PNG_SOURCES.
option(KW_PNG_PICTURES "Render the pictures to PNG at build time even where Qt Svg exists" OFF)
set(KW_PICTURES_INK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KwPictureInk.cmake)

function(kw_add_pictures target qrc)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "INK" "SVG_SOURCES;PNG_SOURCES")
  if(TARGET Qt6::Svg AND NOT KW_PNG_PICTURES)
    target_sources(${target} PRIVATE ${qrc} ${arg_SVG_SOURCES})
    set_target_properties(${target} PROPERTIES AUTORCC ON)
    target_link_libraries(${target} PRIVATE Qt6::Svg)
    return()
  endif()
  target_sources(${target} PRIVATE ${arg_PNG_SOURCES})
  find_program(KW_RSVG_CONVERT rsvg-convert REQUIRED)
  get_filename_component(qrc_dir ${qrc} DIRECTORY)
  get_filename_component(qrc_name ${qrc} NAME)
  get_filename_component(qrc_base ${qrc} NAME_WE)
  file(READ ${qrc} text)
  string(REGEX MATCHALL "<file>[^<]+</file>" entries "${text}")
  set(rendered_dir ${CMAKE_CURRENT_BINARY_DIR}/rendered-${qrc_base})
  set(pngs "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "</?file>" "" svg "${entry}")
    string(REGEX REPLACE "\\.svg$" "" stem "${svg}")
    get_filename_component(sub ${rendered_dir}/${stem} DIRECTORY)
    set(aliases "<file alias=\"${svg}\">${stem}.png</file>")
    if(arg_INK)
      foreach(variant IN ITEMS black white)
        if(variant STREQUAL "black")
          set(colour "#000000")
          set(png ${stem}.png)
        else()
          set(colour "#ffffff")
          set(png ${stem}.white.png)
        endif()
        add_custom_command(OUTPUT ${rendered_dir}/${png}
          COMMAND ${CMAKE_COMMAND} -E make_directory ${sub}
          COMMAND ${CMAKE_COMMAND} -DIN=${qrc_dir}/${svg} -DOUT=${rendered_dir}/${stem}.${variant}.svg
                  -DINK=${arg_INK} -DCOLOUR=${colour} -P ${KW_PICTURES_INK_SCRIPT}
          COMMAND ${KW_RSVG_CONVERT} -w 256 -h 256 -o ${rendered_dir}/${png}
                  ${rendered_dir}/${stem}.${variant}.svg
          DEPENDS ${qrc_dir}/${svg} ${KW_PICTURES_INK_SCRIPT} VERBATIM)
        list(APPEND pngs ${rendered_dir}/${png})
      endforeach()
      string(APPEND aliases "<file alias=\"${svg}.white\">${stem}.white.png</file>")
    else()
      add_custom_command(OUTPUT ${rendered_dir}/${stem}.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${sub}
        COMMAND ${KW_RSVG_CONVERT} -w 256 -h 256 -o ${rendered_dir}/${stem}.png ${qrc_dir}/${svg}
        DEPENDS ${qrc_dir}/${svg} VERBATIM)
      list(APPEND pngs ${rendered_dir}/${stem}.png)
    endif()
    string(REPLACE "${entry}" "${aliases}" text "${text}")
  endforeach()
  file(WRITE ${rendered_dir}/${qrc_name} "${text}")
  qt_add_resources(resources ${rendered_dir}/${qrc_name})
  set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS "${pngs}")
  target_sources(${target} PRIVATE ${resources} ${pngs})
endfunction()
