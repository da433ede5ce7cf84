// mrpsupport's bitmap file reader on arbitrary bytes, and what it reads used as a texture
// entry is: refuse or read, never crash, over-read or allocate without bound. A bitmap it
// hands out must hold every row its header names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "BitmapSpace/PackedMemory.h"
#include "ExceptionSpace/Exceptions.h"
#include "FileSpace/ReadPackedBitmap.h"
#include "ImageFilterSpace/Tiling.h"
#include "fuzz_scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzScratchFile file;
    if (!file.Write(std::span(data, size))) {
        return 0;
    }
    ImageFilterSpace::Packed bitmap;
    try {
        FileSpace::ReadPackedBitmap(file.Path(), bitmap);
    } catch (const ExceptionSpace::Exception&) {
        return 0;
    }
    BitmapSpace::PackedMemory memory;
    memory.Initialize(BitmapSpace::InfoOf(bitmap));
    const BitmapSpace::BitmapInfo& info = BitmapSpace::InfoOf(bitmap);
    const auto rows = BitmapSpace::RasterBytesWithin(info.biWidth, info.biHeight, info.biBitCount,
                                                     memory.RasterSize());
    if (!rows || bitmap.Count() < memory.PackedSize()) {
        std::abort();
    }
    try {
        if (info.biBitCount == 8) {
            ImageFilterSpace::Packed converted;
            ImageFilterSpace::Packed8To24(bitmap, converted);
            bitmap = std::move(converted);
        }
        ImageFilterSpace::Packed tiled;
        ImageFilterSpace::TilePacked(bitmap, 37, 23, tiled);
    } catch (const ExceptionSpace::Exception&) {
        std::abort(); // a bitmap the reader handed out is a texture the filters can tile
    }
    return 0;
}
