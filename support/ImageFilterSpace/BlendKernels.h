// The row blends of the texture and watermark filters. Each comes in a portable form, which
// looks results up in tables made for the level, and a wide form for processors with AVX2,
// which computes them eight or more lanes at a time. Both give the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ImageFilterSpace {

// True when the wide forms can run on this processor; calling them otherwise is an illegal
// instruction.
bool HasWideBlends();

// (t - a) x level truncated toward zero, for every difference t - a from -255 to 255.
using TextureShifts = std::array<int16_t, 511>;
TextureShifts MakeTextureShifts(float level);

// count pixels: each channel of in is moved by the level's share of the difference between the
// intensity of the tile's pixel and of in's pixel, then clamped to 0..255. out may be in.
void TextureRowTable(const TextureShifts& shifts, const unsigned char* in,
                     const unsigned char* tile, unsigned char* out, std::size_t count);
void TextureRowWide(float level, const unsigned char* in, const unsigned char* tile,
                    unsigned char* out, std::size_t count);

// The result for every watermark byte (high byte of the index) and frame byte (low byte).
std::vector<unsigned char> MakeWatermarkSums(float level);

// bytes channel bytes: mark x level + in, in single precision, clamped to 0..255 and truncated.
// out may be in.
void WatermarkRowTable(const std::vector<unsigned char>& sums, const unsigned char* in,
                       const unsigned char* mark, unsigned char* out, std::size_t bytes);
void WatermarkRowWide(float level, const unsigned char* in, const unsigned char* mark,
                      unsigned char* out, std::size_t bytes);

} // namespace ImageFilterSpace
