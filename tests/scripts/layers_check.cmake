# The layers of src/, lowest first: a file may include headers of its own folder and of the
# layers below its own, never of a layer above nor of a neighbour in its own layer. The
# folder tree is the dependency graph, and this keeps it so.
#
#   cmake -DSRC=<folder holding the modules> -P layers_check.cmake
#
# Every quoted include "folder/name.h" is checked; one naming a folder that is not in the
# table fails too, so a new module has to take its place here first.
if(NOT SRC)
    message(FATAL_ERROR "give -DSRC=<folder>")
endif()

# "module=layer"; a module inside another's folder comes first, so the longest name matches.
set(LAYERS
    i18n=0
    rules=1 fiber=1
    ai=2 saves=2 solve=2
    tables=3 coach=3
    core=4
    draw=5
    board=6 sound=6
    screens/play=7
    screens=8 tutorial=8
    app=9)

# Sets out_module and out_layer to the module that holds path (relative to SRC), or to "".
function(module_of path out_module out_layer)
    foreach(entry IN LISTS LAYERS)
        string(REPLACE "=" ";" pair "${entry}")
        list(GET pair 0 name)
        list(GET pair 1 layer)
        string(LENGTH "${name}/" length)
        string(SUBSTRING "${path}" 0 ${length} head)
        if(head STREQUAL "${name}/")
            set(${out_module} "${name}" PARENT_SCOPE)
            set(${out_layer} ${layer} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out_module} "" PARENT_SCOPE)
    set(${out_layer} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
list(SORT files)
set(faults 0)
foreach(file IN LISTS files)
    module_of("${file}" own own_layer)
    if(own STREQUAL "")
        message("${file}: its folder is in no layer")
        math(EXPR faults "${faults} + 1")
        continue()
    endif()
    file(STRINGS ${SRC}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
        module_of("${header}" used used_layer)
        if(used STREQUAL "")
            message("${file}: includes ${header}, of a folder in no layer")
            math(EXPR faults "${faults} + 1")
        elseif(used STREQUAL own)
            # its own module
        elseif(used_layer EQUAL own_layer)
            message("${file}: includes ${header}, of ${used}, beside ${own} in layer ${own_layer}")
            math(EXPR faults "${faults} + 1")
        elseif(used_layer GREATER own_layer)
            message("${file}: includes ${header}, of ${used} in layer ${used_layer}, above "
                    "${own} in layer ${own_layer}")
            math(EXPR faults "${faults} + 1")
        endif()
    endforeach()
endforeach()
list(LENGTH files count)
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} include(s) against the layers, in ${count} files")
endif()
message("${count} files, every include from its own layer or below")
