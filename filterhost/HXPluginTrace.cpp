/*
 * Prints to stderr when the environment variable exists, even with an empty value; otherwise does
 * nothing.
 */
#include "HXPluginTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void HXPluginTrace(const char* format, ...) {
    if (std::getenv("MIRASTEL_DEBUG") == nullptr) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}
