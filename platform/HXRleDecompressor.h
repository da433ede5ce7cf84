// Run-length encoded bitmaps (BI_RLE8, BI_RLE4) decoded to 8-bit indices or 24-bit pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "HXDecompressor.h"
#include "HXPaletteExpand.h"

std::unique_ptr<HXDecompressorHandler> MakeRleHandler();

// The decoding loop itself, for a bottom-up frame of `width` x `height` with rows of `stride`
// bytes in `out`. Writes 8-bit indices when `table` is null, 24-bit pixels through it
// otherwise. Pixels the stream skips keep what `out` held. False for a run past the row or
// the frame, a delta out of the frame, or data that ends before the picture does.
bool DecodeRle(std::span<const uint8_t> in, bool fourBit, uint32_t width, uint32_t height,
               std::span<uint8_t> out, uint32_t stride, const HXExpandTable* table);
