# Helpers that keep the folder tree and the dependency graph the same thing:
# one static library per module folder, one test executable per tests/ folder.

# pellani_library(NAME [DEPS targets...]): every .cpp in the calling folder (not its
# subfolders) becomes the static library pellani_NAME; includes are rooted at src/.
function(pellani_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT srcs)
        # A module that has only its header so far.
        add_library(pellani_${name} INTERFACE)
        target_include_directories(pellani_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(pellani_${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(pellani_${name} STATIC ${srcs})
    target_include_directories(pellani_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(pellani_${name} PUBLIC ${ARG_DEPS})
endfunction()

# pellani_tests(NAME [DIR folder] [DEPS targets...]): every .cpp in tests/NAME (or in
# tests/folder) becomes test_NAME, registered with CTest; SDL runs headless there whatever
# the caller's environment.
function(pellani_tests name)
    cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
    if(NOT ARG_DIR)
        set(ARG_DIR ${name})
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    add_executable(test_${name} ${srcs})
    target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    if(EMSCRIPTEN)
        # Under node, with the machine's own files (fixtures, temporary folders).
        target_link_options(test_${name} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
        # web_skip_NAME: the caller's cases left out there, as a gtest filter's list.
        set(filter "")
        if(web_skip_${name})
            set(filter "--gtest_filter=-${web_skip_${name}}")
        endif()
        add_test(NAME test_${name} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR}
                 $<TARGET_FILE:test_${name}> ${filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        return()
    endif()
    # The environment goes in front of the command: a list given as the ENVIRONMENT property
    # of discovered tests keeps only its first entry. LANGUAGE=en: the texts and pictures the
    # tests pin are English, whatever the machine's language (a test of the language sets its
    # own).
    set_property(TARGET test_${name} PROPERTY CROSSCOMPILING_EMULATOR
        ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software
        SDL_AUDIO_DRIVER=dummy PELLANI_TEST_ASSETS=${CMAKE_BINARY_DIR} LANGUAGE=en)
    gtest_discover_tests(test_${name}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        DISCOVERY_TIMEOUT 60)
endfunction()
