#include "HXPaletteFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "HXReplacingFile.h"

namespace {

constexpr std::size_t kMaxEntries = 256;

void PutLE16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLE32(std::vector<uint8_t>& out, uint32_t value) {
    PutLE16(out, value & 0xFFFFu);
    PutLE16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

bool WriteJascPalette(std::string_view path, std::span<const MRPRGBQUAD> entries) {
    const std::size_t count = std::min(entries.size(), kMaxEntries);
    std::string text = "JASC-PAL\n0100\n" + std::to_string(count) + "\n";
    for (std::size_t i = 0; i < count; ++i) {
        text += std::to_string(entries[i].rgbRed) + " " + std::to_string(entries[i].rgbGreen) +
                " " + std::to_string(entries[i].rgbBlue) + "\n";
    }
    return HXWriteFileReplacing(
        path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool WriteMicrosoftPalette(std::string_view path, std::span<const MRPRGBQUAD> entries) {
    const auto count = static_cast<uint32_t>(std::min(entries.size(), kMaxEntries));
    std::vector<uint8_t> bytes;
    bytes.reserve(24 + 4 * count);
    PutTag(bytes, "RIFF");
    PutLE32(bytes, count * 4 + 16);
    PutTag(bytes, "PAL ");
    PutTag(bytes, "data");
    PutLE32(bytes, count * 4 + 4);
    PutLE16(bytes, 0x0300);
    PutLE16(bytes, count);
    for (uint32_t i = 0; i < count; ++i) {
        bytes.push_back(entries[i].rgbRed);
        bytes.push_back(entries[i].rgbGreen);
        bytes.push_back(entries[i].rgbBlue);
        bytes.push_back(0);
    }
    return HXWriteFileReplacing(path, bytes);
}
