# The two faces of the text, downloaded by scripts/setup.sh (they are not in the
# repository), copied with their licences into ${PELLANI_ASSETS_OUT}/fonts. Without them
# the build still succeeds and the program draws its text in the debug font.
set(PELLANI_FONT_DIR "${PELLANI_CACHE_DIR}/fonts" CACHE PATH
    "Folder with Nunito-Bold.ttf and Fredoka-SemiBold.ttf (filled by scripts/setup.sh)")

set(pellani_font_files
    Nunito-Bold.ttf Nunito-Bold-OFL.txt Fredoka-SemiBold.ttf Fredoka-SemiBold-OFL.txt)
set(pellani_font_outputs "")
set(pellani_fonts_missing "")
foreach(file ${pellani_font_files})
    set(from "${PELLANI_FONT_DIR}/${file}")
    set(to "${PELLANI_ASSETS_OUT}/fonts/${file}")
    if(EXISTS "${from}")
        add_custom_command(OUTPUT "${to}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${PELLANI_ASSETS_OUT}/fonts"
            COMMAND ${CMAKE_COMMAND} -E copy_if_different "${from}" "${to}"
            DEPENDS "${from}"
            COMMENT "Copying font file ${file}"
            VERBATIM)
        list(APPEND pellani_font_outputs "${to}")
    else()
        list(APPEND pellani_fonts_missing "${file}")
    endif()
endforeach()
if(pellani_fonts_missing)
    list(JOIN pellani_fonts_missing ", " pellani_fonts_missing)
    message(WARNING "Fonts missing in ${PELLANI_FONT_DIR}: ${pellani_fonts_missing}. "
        "Pellani will draw its text in the small debug font; run scripts/setup.sh "
        "(it downloads them) and configure again.")
endif()
if(pellani_font_outputs)
    add_custom_target(pellani_fonts DEPENDS ${pellani_font_outputs})
    add_dependencies(assets pellani_fonts)
endif()
