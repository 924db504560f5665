# Windows resources of the programs: the app icon, the version details and,
# where given, an application manifest, compiled with windres.
#
# windows_resources(<target> "<file description>" [MANIFEST <path>])
#
# The icon is made at build time from web/assets/icon.svg: rsvg-convert draws
# each size, icotool packs them, the 256-pixel image as PNG (Debian packages
# librsvg2-bin and icoutils). The version is MOVRA_VERSION.

enable_language(RC)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)

set(MOVRA_ICON_SVG ${CMAKE_SOURCE_DIR}/web/assets/icon.svg)
set(MOVRA_ICON ${CMAKE_BINARY_DIR}/generated/app-icon/app.ico)
set(icon_dir ${CMAKE_BINARY_DIR}/generated/app-icon)
set(icon_commands "")
set(icon_images "")
foreach(size 16 20 24 32 48 64 128)
  list(APPEND icon_commands COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${icon_dir}/${size}.png ${MOVRA_ICON_SVG})
  list(APPEND icon_images ${icon_dir}/${size}.png)
endforeach()
list(APPEND icon_commands COMMAND ${RSVG_CONVERT} -w 256 -h 256 -o ${icon_dir}/256.png ${MOVRA_ICON_SVG})
add_custom_command(OUTPUT ${MOVRA_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  ${icon_commands}
  COMMAND ${ICOTOOL} -c -o ${MOVRA_ICON} ${icon_images} -r ${icon_dir}/256.png
  DEPENDS ${MOVRA_ICON_SVG}
  COMMENT "Making the app icon from icon.svg"
  VERBATIM)
add_custom_target(app_icon DEPENDS ${MOVRA_ICON})

string(REPLACE "." "," MOVRA_VERSION_COMMAS "${MOVRA_VERSION}")

function(windows_resources target description)
  cmake_parse_arguments(R "" "MANIFEST" "" ${ARGN})
  set(RESOURCE_DESCRIPTION "${description}")
  set(RESOURCE_FILE_NAME "${target}.exe")
  set(RESOURCE_ICON "${MOVRA_ICON}")
  set(RESOURCE_MANIFEST_LINE "")
  set(depends ${MOVRA_ICON})
  if(R_MANIFEST)
    set(RESOURCE_MANIFEST_LINE "1 24 \"${R_MANIFEST}\"")
    list(APPEND depends ${R_MANIFEST})
  endif()
  set(rc ${CMAKE_BINARY_DIR}/generated/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} app_icon)
endfunction()
