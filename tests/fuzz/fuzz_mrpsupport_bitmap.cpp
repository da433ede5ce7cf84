// mrpsupport's bitmap file reader on arbitrary bytes: refuse or read, never crash, over-read
// or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "ExceptionSpace/Exceptions.h"
#include "FileSpace/ReadPackedBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz-mrpsupport-" + std::to_string(::getpid()) + ".bmp";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    GeneralSpace::HeapArray<unsigned char> target;
    try {
        FileSpace::ReadPackedBitmap(path, target);
    } catch (const ExceptionSpace::Exception&) {
    }
    return 0;
}
