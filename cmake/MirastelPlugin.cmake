# mirastel_add_plugin(<name> SOURCES <files...> [LIBS <targets...>] [DEFINES <d...>]
#                     [OPTIONS <compile options...>] [SUPPORT] [UNLOADABLE]
#                     [OUTPUT_DIRECTORY <dir>])
# A plug-in as the host loads it: <name>.so without the "lib" prefix, in the filters folder
# beside the programs unless OUTPUT_DIRECTORY says otherwise, with only its entry points
# visible and every symbol resolved when it is linked. Those of the filters folder are
# installed into the installed tree's.
#   SUPPORT       built on mrpsupport: links it and its dialogs, and reads the host's records
#                 through their record types (no strict aliasing).
#   UNLOADABLE    really leaves memory when the host unloads it: GNU unique symbols would pin
#                 it (test plug-ins whose unloading is watched).
function(mirastel_add_plugin name)
    cmake_parse_arguments(P "SUPPORT;UNLOADABLE" "OUTPUT_DIRECTORY" "SOURCES;LIBS;DEFINES;OPTIONS"
                          ${ARGN})
    add_library(${name} MODULE ${P_SOURCES})
    if(NOT P_OUTPUT_DIRECTORY)
        set(P_OUTPUT_DIRECTORY ${MIRASTEL_FILTERS_DIR})
        install(TARGETS ${name} LIBRARY DESTINATION ${MIRASTEL_INSTALL_FILTERSDIR}
                COMPONENT runtime)
    endif()
    target_link_libraries(${name} PRIVATE mrp_interface ${P_LIBS})
    if(P_SUPPORT)
        target_link_libraries(${name} PRIVATE mrpsupport mrpsupport_dialogs)
        set_target_properties(${name} PROPERTIES INSTALL_RPATH "${MIRASTEL_PLUGIN_INSTALL_RPATH}")
        list(APPEND P_OPTIONS -fno-strict-aliasing)
    endif()
    if(P_DEFINES)
        target_compile_definitions(${name} PRIVATE ${P_DEFINES})
    endif()
    if(P_OPTIONS)
        target_compile_options(${name} PRIVATE ${P_OPTIONS})
    endif()
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${name}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY})
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
    if(P_UNLOADABLE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${name} PRIVATE -fno-gnu-unique)
    endif()
endfunction()
