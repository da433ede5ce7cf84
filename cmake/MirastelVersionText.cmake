# Run at every build (cmake -P): writes OUTPUT, the program's version text, with the commit of
# the checkout when SOURCE_DIR is one. The file is rewritten only when the text changes, so a
# build without a new commit compiles nothing.
set(text "${VERSION}")
find_program(git_program git)
if(git_program AND EXISTS "${SOURCE_DIR}/.git")
    execute_process(COMMAND "${git_program}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND commit MATCHES "^[0-9a-f]+$")
        set(text "${VERSION} (commit ${commit})")
    endif()
endif()
set(content "// Written by cmake/MirastelVersionText.cmake at build time.\n#include \"HXVersion.h\"\n\nstd::string_view HXVersionText() { return \"${text}\"; }\n")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
    file(WRITE "${OUTPUT}" "${content}")
endif()
