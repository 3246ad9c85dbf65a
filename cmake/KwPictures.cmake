# kw_add_pictures(TARGET QRC): the target's flat SVG pictures. Where Qt Svg is built they are
# drawn as vectors (KW_SVG_PICTURES); where it is not (the Windows cross-build, whose Qt
# comes without it) each is rendered to a 256-pixel PNG at build time and stored under the
# same resource name, so the code finds every picture where it always does.
function(kw_add_pictures target qrc)
  if(TARGET Qt6::Svg)
    target_sources(${target} PRIVATE ${qrc})
    set_target_properties(${target} PROPERTIES AUTORCC ON)
    target_link_libraries(${target} PRIVATE Qt6::Svg)
    target_compile_definitions(${target} PUBLIC KW_SVG_PICTURES)
    return()
  endif()
  find_program(KW_RSVG_CONVERT rsvg-convert REQUIRED)
  get_filename_component(qrc_dir ${qrc} DIRECTORY)
  get_filename_component(qrc_name ${qrc} NAME)
  file(READ ${qrc} text)
  string(REGEX MATCHALL "<file>[^<]+</file>" entries "${text}")
  set(rendered_dir ${CMAKE_CURRENT_BINARY_DIR}/rendered)
  set(pngs "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "</?file>" "" svg "${entry}")
    string(REGEX REPLACE "\\.svg$" ".png" png "${svg}")
    add_custom_command(OUTPUT ${rendered_dir}/${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${rendered_dir}/pictures
      COMMAND ${KW_RSVG_CONVERT} -w 256 -h 256 -o ${rendered_dir}/${png} ${qrc_dir}/${svg}
      DEPENDS ${qrc_dir}/${svg} VERBATIM)
    list(APPEND pngs ${rendered_dir}/${png})
    string(REPLACE "${entry}" "<file alias=\"${svg}\">${png}</file>" text "${text}")
  endforeach()
  file(WRITE ${rendered_dir}/${qrc_name} "${text}")
  qt_add_resources(resources ${rendered_dir}/${qrc_name})
  set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS "${pngs}")
  target_sources(${target} PRIVATE ${resources} ${pngs})
endfunction()
