# Test sources are named <subject>_test.cpp, helpers <subject>.cpp/.h, all in snake case; test
# targets are named test_<folder>_<subject>.
#
# mirastel_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [CORE] [THREADED]
#                   [ENV <k=v...>] [DEFINES <d...>] [INCLUDES <dirs...>] [DEPENDS <targets...>])
# Builds one GoogleTest executable and registers its tests. CORE tests also run under the
# sanitizer build (make asan), which builds only the target core_tests. THREADED tests also run
# under ThreadSanitizer (make tsan), whose build registers only them and builds threaded_tests.
# DEPENDS names what the tests load at run time (plug-ins, programs) and so must be built first.
find_package(GTest REQUIRED)
include(GoogleTest)

set_property(GLOBAL PROPERTY MIRASTEL_CORE_TEST_TARGETS "")
set_property(GLOBAL PROPERTY MIRASTEL_THREADED_TEST_TARGETS "")

set(mirastel_test_flags CORE THREADED)
set(mirastel_test_lists LIBS ENV DEFINES INCLUDES DEPENDS)

function(mirastel_add_test)
    cmake_parse_arguments(T "${mirastel_test_flags}" "NAME" "SOURCES;${mirastel_test_lists}" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${T_NAME} PRIVATE MIRASTEL_CORPUS_DIR="${MIRASTEL_CORPUS_DIR}"
                                                 MIRASTEL_BINARY_DIR="${CMAKE_BINARY_DIR}" ${T_DEFINES})
    if(T_INCLUDES)
        target_include_directories(${T_NAME} PRIVATE ${T_INCLUDES})
    endif()
    foreach(dependency ${T_DEPENDS})
        # Optional plug-ins may be left out of a build; the tests that need them skip.
        if(TARGET ${dependency})
            add_dependencies(${T_NAME} ${dependency})
        endif()
    endforeach()
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    # Lists in gtest_discover_tests PROPERTIES are flattened, so the label is a single word
    # and the environment travels through the executor that discovery and runs both use.
    set(executor /usr/bin/env QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ${T_ENV})
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${executor}")
    if(T_THREADED)
        set_property(GLOBAL APPEND PROPERTY MIRASTEL_THREADED_TEST_TARGETS ${T_NAME})
    endif()
    if(MIRASTEL_TSAN AND NOT T_THREADED)
        return() # built only when asked for by name
    endif()
    if(T_CORE)
        set_property(GLOBAL APPEND PROPERTY MIRASTEL_CORE_TEST_TARGETS ${T_NAME})
        gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES LABELS core)
    else()
        gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES LABELS unit)
    endif()
endfunction()

# mirastel_add_tests(PREFIX <prefix> SUBJECTS <subject...> [SHARED <files...>] <as above>)
# One executable per subject: test <prefix>_<subject> built from <subject>_test.cpp and the
# SHARED helpers, all with the same libraries, flags and dependencies.
function(mirastel_add_tests)
    cmake_parse_arguments(G "${mirastel_test_flags}" "PREFIX" "SUBJECTS;SHARED;${mirastel_test_lists}"
                          ${ARGN})
    set(forwarded "")
    foreach(flag ${mirastel_test_flags})
        if(G_${flag})
            list(APPEND forwarded ${flag})
        endif()
    endforeach()
    foreach(keyword ${mirastel_test_lists})
        if(DEFINED G_${keyword})
            list(APPEND forwarded ${keyword} ${G_${keyword}})
        endif()
    endforeach()
    foreach(subject ${G_SUBJECTS})
        mirastel_add_test(NAME ${G_PREFIX}_${subject} SOURCES ${subject}_test.cpp ${G_SHARED}
                          ${forwarded})
    endforeach()
endfunction()

# mirastel_add_subfolders(): every folder below the calling CMakeLists.txt that has one of
# its own, in name order.
function(mirastel_add_subfolders)
    file(GLOB folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT folders)
    foreach(folder ${folders})
        if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()

function(mirastel_finish_tests)
    get_property(targets GLOBAL PROPERTY MIRASTEL_CORE_TEST_TARGETS)
    add_custom_target(core_tests)
    if(targets)
        add_dependencies(core_tests ${targets})
    endif()
    get_property(threaded GLOBAL PROPERTY MIRASTEL_THREADED_TEST_TARGETS)
    add_custom_target(threaded_tests)
    if(threaded)
        add_dependencies(threaded_tests ${threaded})
    endif()
endfunction()
