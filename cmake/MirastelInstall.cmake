# Where an installed Mirastel keeps its parts (GNUInstallDirs), and the install rules of the
# programs, the plug-ins and the help. The programs find the plug-ins and the help relative to
# their own folder, so an installed tree still works when its prefix is moved.
include(GNUInstallDirs)

# Private to the programs: not in a multiarch folder, which is for libraries others link.
set(MIRASTEL_INSTALL_FILTERSDIR "lib/mirastel/filters" CACHE STRING
    "Plug-in folder of an installed tree, relative to the prefix")
set(MIRASTEL_INSTALL_HELPDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/mirastel/help" CACHE STRING
    "Help pages of an installed tree, relative to the prefix")

# The same folders as the programs see them from theirs.
file(RELATIVE_PATH MIRASTEL_FILTERS_FROM_BINDIR /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${MIRASTEL_INSTALL_FILTERSDIR})
file(RELATIVE_PATH MIRASTEL_HELP_FROM_BINDIR /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${MIRASTEL_INSTALL_HELPDIR})
# A plug-in built on mrpsupport finds it in the library folder of the same prefix.
file(RELATIVE_PATH mirastel_libdir_from_filters /prefix/${MIRASTEL_INSTALL_FILTERSDIR}
     /prefix/${CMAKE_INSTALL_LIBDIR})
set(MIRASTEL_PLUGIN_INSTALL_RPATH "$ORIGIN/${mirastel_libdir_from_filters}")

# Called once every target exists: the programs, the help book, and what the plug-ins keep in
# their folder beside the libraries (the libraries install themselves, mirastel_add_plugin).
function(mirastel_install_programs)
    foreach(program mirastel mirastel-cli mirastel-plugin-probe)
        if(TARGET ${program})
            install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
                    COMPONENT runtime)
        endif()
    endforeach()
    if(TARGET mirastel)
        install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/help/ DESTINATION ${MIRASTEL_INSTALL_HELPDIR}
                COMPONENT runtime)
    endif()
    install(DIRECTORY ${MIRASTEL_FILTERS_DIR}/ DESTINATION ${MIRASTEL_INSTALL_FILTERSDIR}
            COMPONENT runtime PATTERN "*.so" EXCLUDE)
endfunction()
