# mirastel_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [CORE] [THREADED]
#                   [ENV <k=v...>])
# Builds one GoogleTest executable and registers its tests. CORE tests also run under the
# sanitizer build (make asan), which builds only the target core_tests. THREADED tests also run
# under ThreadSanitizer (make tsan), whose build registers only them and builds threaded_tests.
find_package(GTest REQUIRED)
include(GoogleTest)

set_property(GLOBAL PROPERTY MIRASTEL_CORE_TEST_TARGETS "")
set_property(GLOBAL PROPERTY MIRASTEL_THREADED_TEST_TARGETS "")

function(mirastel_add_test)
    cmake_parse_arguments(T "CORE;THREADED" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${T_NAME} PRIVATE MIRASTEL_CORPUS_DIR="${MIRASTEL_CORPUS_DIR}"
                                                 MIRASTEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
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
