# Sound effects: made by the project's own synthesiser (tools/sfx), one Ogg Vorbis file
# per effect, into ${PELLANI_ASSETS_OUT}/sfx.
set(PELLANI_SFX_NAMES click place dice take undo win start)
set(sfx_outputs)
foreach(name ${PELLANI_SFX_NAMES})
    list(APPEND sfx_outputs ${PELLANI_ASSETS_OUT}/sfx/${name}.ogg)
endforeach()
add_custom_command(
    OUTPUT ${sfx_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PELLANI_ASSETS_OUT}/sfx
    COMMAND pellani_sfx ${PELLANI_ASSETS_OUT}/sfx
    DEPENDS pellani_sfx
    COMMENT "Making the sound effects"
    VERBATIM)
add_custom_target(pellani_sfx_files DEPENDS ${sfx_outputs})
add_dependencies(assets pellani_sfx_files)
