// Building the tiled bitmap the texture and watermark filters lay over a frame.
#pragma once

#include <string>

#include "BitmapSpace/PackedBitmap.h"
#include "GeneralSpace/HeapArray.h"

namespace ImageFilterSpace {

using Packed = GeneralSpace::HeapArray<unsigned char>;

// A 24-bit copy of a supported 8-bit bitmap: each pixel becomes its colour-table entry.
// Throws Parameter "Packed8To24 requires a standard 8-bit bitmap" for anything else.
void Packed8To24(const Packed& source, Packed& target);

// The 24-bit tile repeated from the first stored row and the first column until it covers
// width x height, then cut to exactly that size.
void TilePacked(Packed& tile, int32_t width, int32_t height, Packed& target);

// The bitmap file at path, made 24-bit and tiled to width x height. Throws what the reader,
// the conversion or the tiling throws.
void LoadTiled(const std::string& path, int32_t width, int32_t height, Packed& target);

} // namespace ImageFilterSpace
