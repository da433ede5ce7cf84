/*
 * Decodes a little-endian sound format block and rejects it at the first check that fails. The
 * basic fields come first, then the extra bytes of formats other than PCM, then the sub-format
 * whose tag replaces the extensible one. The sample size check comes last, so that it also covers
 * PCM and float named by a sub-format. The extra span of the result points into the caller's
 * bytes, which must outlive it.
 */
#include "HXWaveFormat.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kPcmSignificant = 16;
constexpr uint16_t kMaxChannels = 8;
constexpr uint32_t kMaxRate = 1'000'000;

// The sub-format GUIDs of WAVE_FORMAT_EXTENSIBLE carry the plain format tag in their first
// two bytes, followed by this fixed tail.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Built from single bytes, so neither alignment nor the host's byte order matters: 0x44 0xAC gives
// 0xAC44, which is 44100. The caller must have checked that both bytes exist.
uint16_t Read16(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t Read32(std::span<const uint8_t> bytes, std::size_t at) {
    // Each byte is made unsigned before the shift, since a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

} // namespace

std::optional<HXWaveFormat> ParseWaveFormat(std::span<const uint8_t> bytes) {
    if (bytes.size() < kPcmSignificant) {
        return std::nullopt;
    }
    HXWaveFormat format;
    format.tag = Read16(bytes, 0);
    format.channels = Read16(bytes, 2);
    format.rate = Read32(bytes, 4);
    format.averageBytesPerSecond = Read32(bytes, 8);
    format.blockAlign = Read16(bytes, 12);
    format.bitsPerSample = Read16(bytes, 14);
    if (format.channels == 0 || format.channels > kMaxChannels || format.rate == 0 ||
        format.rate > kMaxRate || format.blockAlign == 0) {
        return std::nullopt;
    }
    // Plain PCM is complete after 16 bytes; whatever follows is ignored and extra stays empty.
    if (format.tag != kWaveFormatPcm) {
        if (bytes.size() < kHeaderSize) {
            return std::nullopt;
        }
        const std::size_t extraSize = Read16(bytes, 16);
        // The size is at least 18 here, so the subtraction cannot wrap.
        if (bytes.size() - kHeaderSize < extraSize) {
            return std::nullopt;
        }
        format.extra = bytes.subspan(kHeaderSize, extraSize);
    }
    if (format.tag == kWaveFormatExtensible) {
        // valid bits (2), channel mask (4), sub-format GUID (16)
        if (format.extra.size() < 22 ||
            std::memcmp(format.extra.data() + 8, kSubFormatTail, sizeof kSubFormatTail) != 0) {
            return std::nullopt;
        }
        // The tag sits after 2 bytes of valid bits and 4 of channel mask. The extra span still
        // begins with those fields afterwards.
        format.tag = Read16(format.extra, 6);
        if (format.tag == kWaveFormatExtensible) {
            return std::nullopt;
        }
    }
    if (format.IsPcm() || format.IsFloat()) {
        const uint16_t bits = format.bitsPerSample;
        const bool known = format.IsPcm() ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                                          : (bits == 32 || bits == 64);
        // One block holds one sample for each channel: 16-bit stereo needs 2 * 2 = 4. Other tags
        // skip this check, as their blocks are the decoder's matter.
        if (!known || format.blockAlign != format.channels * (bits / 8)) {
            return std::nullopt;
        }
    }
    return format;
}
