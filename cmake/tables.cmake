# -DPELLANI_TABLES=ON, for packagers: the perfect-play tables of every rule set are computed
# at build time by pellani-solve into <build>/tables (where the game in the build tree finds
# them, beside its assets) and installed into share/pellani/tables, so that players need not
# compute them. Each takes minutes and gigabytes of memory (The Long Way Round the most);
# no test or CI script turns it on.
option(PELLANI_TABLES "Compute the perfect-play tables at build time and install them" OFF)
if(NOT PELLANI_TABLES)
    return()
endif()

set(pellani_tables_out ${CMAKE_BINARY_DIR}/tables)
set(pellani_table_files)
foreach(key royal twenty masters)
    set(file ${pellani_tables_out}/perfect-${key}.table)
    add_custom_command(OUTPUT ${file}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${pellani_tables_out}
        COMMAND pellani-solve --variant ${key} --out ${file}
        DEPENDS pellani-solve
        COMMENT "Computing the perfect-play table of ${key} (minutes)"
        VERBATIM USES_TERMINAL)
    list(APPEND pellani_table_files ${file})
endforeach()
add_custom_target(pellani_tables_files ALL DEPENDS ${pellani_table_files})
if(NOT PELLANI_CORE_ONLY)
    # The whole folder, so that whatever the writer keeps beside a table goes with it.
    install(DIRECTORY ${pellani_tables_out} DESTINATION ${CMAKE_INSTALL_DATADIR}/pellani)
endif()
