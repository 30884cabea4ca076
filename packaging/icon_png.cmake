# quorvel_icon_png(PNG SIZE): a rule that renders the icon quorvel.svg as
# a SIZE x SIZE PNG at PNG with rsvg-convert, for the icon theme's sizes
# and the console's built-in icon. RSVG_CONVERT is empty when the tool is
# missing; callers then go without the PNGs.
find_program(RSVG_CONVERT rsvg-convert)
set(QUORVEL_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/quorvel.svg)

function(quorvel_icon_png png size)
  get_filename_component(folder ${png} DIRECTORY)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${QUORVEL_ICON_SVG}
    DEPENDS ${QUORVEL_ICON_SVG}
    VERBATIM)
endfunction()
