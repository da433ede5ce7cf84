// The installed-bitmap list file format on arbitrary bytes: refuse or read, and what is read
// writes back to the same leading bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "ExceptionSpace/Exceptions.h"
#include "FileSpace/StringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto strings = FileSpace::ReadStringList(std::span(data, size));
        const auto written = FileSpace::WriteStringList(strings);
        // A count or length may be written in a longer form than needed; the shortest form
        // written back then differs, but reads back to the same list.
        if (FileSpace::ReadStringList(written) != strings) {
            std::abort();
        }
    } catch (const ExceptionSpace::Exception&) {
    }
    return 0;
}
