# Pictures: drawn as SVG by the project's own generator (tools/art) and rendered to PNG with
# rsvg-convert (Debian package librsvg2-bin) into ${PELLANI_ASSETS_OUT}/pieces, boards and
# icons. Without rsvg-convert the build still succeeds and the program paints its
# stand-in pictures from shapes.
find_program(PELLANI_RSVG_CONVERT rsvg-convert)
if(NOT PELLANI_RSVG_CONVERT)
    message(WARNING "rsvg-convert not found (Debian package librsvg2-bin): building without "
        "the artwork; Pellani will draw its boards, pieces and dice from shapes.")
    return()
endif()

set(pellani_art_svg "${CMAKE_BINARY_DIR}/art-svg")
file(MAKE_DIRECTORY "${pellani_art_svg}")
set(pellani_art_outputs "")

# pellani_art_picture(FOLDER NAME ARGS...): pellani_art ARGS <svg>, then the PNG.
function(pellani_art_picture folder name)
    set(svg "${pellani_art_svg}/${name}.svg")
    set(png "${PELLANI_ASSETS_OUT}/${folder}/${name}.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${PELLANI_ASSETS_OUT}/${folder}"
        COMMAND pellani_art ${ARGN} "${svg}"
        COMMAND ${PELLANI_RSVG_CONVERT} -o "${png}" "${svg}"
        DEPENDS pellani_art
        COMMENT "Drawing ${folder}/${name}.png"
        VERBATIM)
    set(pellani_art_outputs ${pellani_art_outputs} "${png}" PARENT_SCOPE)
endfunction()

foreach(side light dark)
    foreach(look 1 2 3 4)
        pellani_art_picture(pieces ${side}_${look} piece ${side} ${look} 512)
    endforeach()
endforeach()
foreach(face down up)
    foreach(image 1 2)
        pellani_art_picture(pieces die_${face}_${image} die ${face} ${image} 320)
    endforeach()
endforeach()
foreach(key royal masters twenty)
    pellani_art_picture(boards ${key} board ${key} 3000 large)
    pellani_art_picture(boards ${key}_small board ${key} 800 small)
endforeach()
pellani_art_picture(boards table table 1920 1080)
pellani_art_picture(icons pellani icon 256)

add_custom_target(pellani_art_files DEPENDS ${pellani_art_outputs})
add_dependencies(assets pellani_art_files)
