# Installing Pellani as a desktop program (`cmake --install`) and its Debian package
# (`cpack -G DEB`): the program in bin, its assets in share/pellani, a desktop entry, icons
# in the hicolor theme, AppStream metainfo and a manual page.

set(pellani_dist ${PROJECT_SOURCE_DIR}/dist)
set(pellani_desktop_out ${CMAKE_BINARY_DIR}/desktop)

# ---- SDL libraries beside the program ----
# Debian 12 has no SDL3: when the set-up built it, the package carries the three libraries
# in its own library folder, and the installed program finds them through its run path.
set(pellani_sdl_private OFF)
if(TARGET SDL3::SDL3-shared)
    get_target_property(pellani_sdl_location SDL3::SDL3-shared LOCATION)
    if(NOT pellani_sdl_location MATCHES "^/usr/lib")
        set(pellani_sdl_private ON)
    endif()
endif()
option(PELLANI_BUNDLE_SDL "Install the SDL3 libraries in lib/pellani beside the program"
       ${pellani_sdl_private})
if(PELLANI_BUNDLE_SDL)
    set(pellani_private_libdir lib/pellani)
    file(RELATIVE_PATH pellani_bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${pellani_private_libdir}")
    set_target_properties(pellani_installed PROPERTIES INSTALL_RPATH "$ORIGIN/${pellani_bin_to_lib}"
                          INSTALL_RPATH_USE_LINK_PATH OFF)
    # Each under its soname, the one name the loader asks for. SDL3_ttf and SDL3_image find
    # SDL3 beside themselves (the set-up builds them with the run path $ORIGIN).
    foreach(lib SDL3::SDL3-shared SDL3_ttf::SDL3_ttf-shared SDL3_image::SDL3_image-shared)
        install(FILES $<TARGET_FILE:${lib}> DESTINATION ${pellani_private_libdir}
                RENAME $<TARGET_SONAME_FILE_NAME:${lib}>)
    endforeach()
endif()

install(TARGETS pellani_installed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PELLANI_ASSETS_OUT} DESTINATION ${CMAKE_INSTALL_DATADIR}/pellani
        PATTERN locale EXCLUDE)
# The translations where desktop programs keep theirs: share/locale/LANG/LC_MESSAGES.
install(DIRECTORY ${PELLANI_ASSETS_OUT}/locale/ DESTINATION ${CMAKE_INSTALL_LOCALEDIR})

# ---- Desktop entry, metainfo, manual page ----
# The entry's Name, GenericName, Comment and Keywords and the metainfo's summary and
# description carry each catalogue's translations, merged by msgfmt one language after
# another (each step's template the step before's output, kept under its own name, which
# tells msgfmt the metainfo's rules).
file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS pellani_desktop_languages REGEX "^[A-Za-z_]+$")
file(GLOB pellani_desktop_po CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
set(pellani_desktop_files "")
foreach(kind desktop metainfo.xml)
    set(name ${PELLANI_APP_ID}.${kind})
    set(mode --desktop)
    if(kind STREQUAL "metainfo.xml")
        set(mode --xml)
    endif()
    set(previous ${pellani_dist}/${name})
    set(steps COMMAND ${CMAKE_COMMAND} -E make_directory ${pellani_desktop_out}/merged)
    set(inputs ${previous})
    foreach(lang IN LISTS pellani_desktop_languages)
        set(po ${PROJECT_SOURCE_DIR}/po/${lang}.po)
        if(NOT PELLANI_MSGFMT OR NOT po IN_LIST pellani_desktop_po)
            continue()
        endif()
        set(step ${pellani_desktop_out}/merged/${lang}/${name})
        list(APPEND steps COMMAND ${CMAKE_COMMAND} -E make_directory ${pellani_desktop_out}/merged/${lang}
                          COMMAND ${PELLANI_MSGFMT} ${mode} --template=${previous} -l ${lang}
                                  -o ${step} ${po})
        list(APPEND inputs ${po})
        set(previous ${step})
    endforeach()
    add_custom_command(OUTPUT ${pellani_desktop_out}/${name} ${steps}
        COMMAND ${CMAKE_COMMAND} -E copy ${previous} ${pellani_desktop_out}/${name}
        DEPENDS ${inputs}
        COMMENT "Merging the translations into ${name}"
        VERBATIM)
    list(APPEND pellani_desktop_files ${pellani_desktop_out}/${name})
endforeach()
add_custom_target(pellani_desktop_files ALL DEPENDS ${pellani_desktop_files})
install(FILES ${pellani_desktop_out}/${PELLANI_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pellani_desktop_out}/${PELLANI_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages are kept compressed, as Debian's man finds them.
find_program(PELLANI_GZIP gzip)
if(PELLANI_GZIP)
    add_custom_command(OUTPUT ${pellani_desktop_out}/pellani.6.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${pellani_desktop_out}
        COMMAND ${PELLANI_GZIP} -9nc ${pellani_dist}/pellani.6 > ${pellani_desktop_out}/pellani.6.gz
        DEPENDS ${pellani_dist}/pellani.6
        COMMENT "Compressing the manual page")
    add_custom_target(pellani_manual ALL DEPENDS ${pellani_desktop_out}/pellani.6.gz)
    install(FILES ${pellani_desktop_out}/pellani.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
    install(FILES ${pellani_dist}/pellani.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# ---- Icons: the artwork generator's icon, in the hicolor theme's usual sizes ----
set(pellani_icon_outputs ${pellani_desktop_out}/icons/scalable/${PELLANI_APP_ID}.svg)
add_custom_command(OUTPUT ${pellani_desktop_out}/icons/scalable/${PELLANI_APP_ID}.svg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pellani_desktop_out}/icons/scalable
    COMMAND pellani_art icon 256 ${pellani_desktop_out}/icons/scalable/${PELLANI_APP_ID}.svg
    DEPENDS pellani_art
    COMMENT "Drawing the scalable icon"
    VERBATIM)
install(FILES ${pellani_desktop_out}/icons/scalable/${PELLANI_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
if(PELLANI_RSVG_CONVERT)
    foreach(size 16 24 32 48 64 128 256 512)
        set(dir ${pellani_desktop_out}/icons/${size}x${size})
        add_custom_command(OUTPUT ${dir}/${PELLANI_APP_ID}.png
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND pellani_art icon ${size} ${dir}/${PELLANI_APP_ID}.svg
            COMMAND ${PELLANI_RSVG_CONVERT} -o ${dir}/${PELLANI_APP_ID}.png ${dir}/${PELLANI_APP_ID}.svg
            DEPENDS pellani_art
            COMMENT "Drawing the ${size}x${size} icon"
            VERBATIM)
        list(APPEND pellani_icon_outputs ${dir}/${PELLANI_APP_ID}.png)
        install(FILES ${dir}/${PELLANI_APP_ID}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
endif()
add_custom_target(pellani_desktop_icons ALL DEPENDS ${pellani_icon_outputs})

# ---- Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellani)
set(CPACK_PACKAGE_VENDOR "Pellani")
set(CPACK_PACKAGE_CONTACT "Pellani developers <pellani@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ancient race game for two with four two-sided dice")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n"
    " Bring your pieces along your path and home again by an exact throw, land on a\n"
    " rival to send it back, and take another throw on a rosette. Three rule sets, a\n"
    " computer player at four levels, a tutorial, an autosave and named saves.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Dependencies from the libraries the program and the bundled SDL link to...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ...and those SDL opens only when it needs them: a window on X11 or Wayland, sound.
if(PELLANI_BUNDLE_SDL)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
        "libx11-6, libxext6, libxcursor1, libxi6, libxrandr2, libxfixes3, libxss1, \
libxkbcommon0, libwayland-client0, libwayland-cursor0, libwayland-egl1, libdecor-0-0, \
libegl1, libgl1, libasound2, libpulse0, ")
endif()
# A system font with the letters the game's own fonts lack (Greek, for one).
string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)
