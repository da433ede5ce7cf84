# make package: Debian packages with CPack, from the install rules' two components.
#   mirastel      (component runtime)    the programs, the plug-ins, mrpsupport's shared
#                                        library, help, desktop files, icons, manual pages
#   mirastel-dev  (component plugin-sdk) the plug-in SDK: headers, link names, pkg-config files
# The packages install into /usr; dpkg-shlibdeps works out what they depend on.
set(MIRASTEL_MAINTAINER "Mirastel developers <mirastel@halvex.example.org>")
set(MIRASTEL_DEB_RELEASE 1)
set(MIRASTEL_DEB_VERSION ${PROJECT_VERSION}-${MIRASTEL_DEB_RELEASE})
# The release day in the changelog's form (RFC 5322), in English whatever the locale.
execute_process(COMMAND env LC_ALL=C date -u -R -d "${MIRASTEL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE MIRASTEL_DEB_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)

# Every package carries its copyright file and its changelog, compressed as Debian wants.
foreach(package mirastel mirastel-dev)
    if(package STREQUAL mirastel)
        set(component runtime)
    else()
        set(component plugin-sdk)
    endif()
    set(doc ${CMAKE_BINARY_DIR}/debian/${package})
    set(MIRASTEL_DEB_PACKAGE ${package})
    configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/copyright.in ${doc}/copyright @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${doc}/changelog.Debian @ONLY)
    add_custom_command(OUTPUT ${doc}/changelog.Debian.gz
        COMMAND gzip -9 -n -f -k ${doc}/changelog.Debian
        DEPENDS ${doc}/changelog.Debian VERBATIM)
    add_custom_target(mirastel_deb_changelog_${package} ALL DEPENDS ${doc}/changelog.Debian.gz)
    install(FILES ${doc}/copyright ${doc}/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirastel)
set(CPACK_PACKAGE_VENDOR Halvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MIRASTEL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime plugin-sdk)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MIRASTEL_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# mrpsupport is a shared library others link: its shlibs file and the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME mirastel)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION video)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "editor for video, animation and still images with their sound
Mirastel opens movies, still images and wave files, plays them and edits them
frame by frame: cut, copy, paste, crop, reverse, change the frame rate or the
size, and apply effects. Every operation is kept in an editable processing
script that is saved with the project. mirastel-cli runs the same filters and
plug-ins without a window.")
set(CPACK_DEBIAN_PLUGIN-SDK_PACKAGE_NAME mirastel-dev)
set(CPACK_DEBIAN_PLUGIN-SDK_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PLUGIN-SDK_PACKAGE_DEPENDS
    "mirastel (= ${MIRASTEL_DEB_VERSION}), pkg-config, qt6-base-dev")
set(CPACK_DEBIAN_PLUGIN-SDK_DESCRIPTION "plug-in SDK for the Mirastel video editor
The headers of the plain C plug-in interface, the mrpsupport C++ class library
for plug-in authors with its dialogs, and their pkg-config files
(mirastel-plugin, mirastel-plugin-dialogs).")
include(CPack)
