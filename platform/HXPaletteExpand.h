// Expansion of 8-bit colour indices into 24-bit BGR pixels through a colour table, and the
// small fills that run-length decoding is made of.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "mrpmedia.h"

// One 32-bit word per index: blue, green, red in the low three bytes, zero in the top one.
// Entries beyond the colour table are black, so damaged indices still give a defined pixel.
using HXExpandTable = std::array<uint32_t, 256>;

HXExpandTable MakeExpandTable(std::span<const MRPRGBQUAD> colours);

// Writes width * 3 bytes to dst from width indices at src.
void ExpandRow8To24(const uint8_t* src, uint8_t* dst, uint32_t width, const HXExpandTable& table);

// Writes `count` copies of one BGR pixel (a table word).
void FillRow24(uint8_t* dst, uint32_t count, uint32_t bgr);

// Writes `count` copies of one byte. Runs in run-length frames are mostly short, where a
// library memset (or the string instruction a compiler puts in its place) costs more than
// the run itself.
void FillBytes(uint8_t* dst, uint32_t count, uint8_t value);
