# Where scripts/setup.sh keeps what it downloads and builds, so that a plain
# `cmake -S . -B build` after the set-up finds the same SDL libraries and fonts.
if(DEFINED ENV{PELLANI_CACHE} AND NOT "$ENV{PELLANI_CACHE}" STREQUAL "")
    set(pellani_default_cache "$ENV{PELLANI_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(pellani_default_cache "$ENV{XDG_CACHE_HOME}/pellani")
else()
    set(pellani_default_cache "$ENV{HOME}/.cache/pellani")
endif()
set(PELLANI_CACHE_DIR "${pellani_default_cache}" CACHE PATH
    "Folder where scripts/setup.sh keeps the SDL libraries and fonts it fetched")

# pellani_find_sdl(): SDL3, SDL3_ttf and SDL3_image 3.2 or newer, from CMAKE_PREFIX_PATH,
# the set-up script's cache, or the system; stops with advice when one is missing.
macro(pellani_find_sdl)
    if(EXISTS "${PELLANI_CACHE_DIR}/sdl-prefix")
        file(STRINGS "${PELLANI_CACHE_DIR}/sdl-prefix" pellani_cached_prefix LIMIT_COUNT 1)
        if(pellani_cached_prefix AND IS_DIRECTORY "${pellani_cached_prefix}")
            list(APPEND CMAKE_PREFIX_PATH "${pellani_cached_prefix}")
        endif()
    endif()
    foreach(pkg SDL3 SDL3_ttf SDL3_image)
        find_package(${pkg} 3.2 CONFIG)
        if(NOT ${pkg}_FOUND)
            message(FATAL_ERROR
                "${pkg} 3.2 or newer was not found.\n"
                "Run scripts/setup.sh: it installs what is missing or builds it into "
                "${PELLANI_CACHE_DIR}. Then configure again, or pass "
                "-DCMAKE_PREFIX_PATH=<the prefix it printed>; scripts/run.sh and "
                "scripts/test.sh do all of this.\n"
                "For the SDL-free part alone, configure with -DPELLANI_CORE_ONLY=ON.")
        endif()
    endforeach()
endmacro()
