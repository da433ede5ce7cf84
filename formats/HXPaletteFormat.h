// Palette files, JASC-PAL text or RIFF "PAL ": the reader the colour reduction and the
// command-line tool load palettes with, and the encoders the document saves them with.
// No host code: plug-ins link this as it is.
#pragma once

#include "mrpmedia.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A palette holds at most this many colours; the encoders write only the first ones.
inline constexpr std::size_t kPaletteMaxEntries = 256;

// The JASC-PAL text of the first kPaletteMaxEntries entries (red, green, blue per line).
std::string EncodeJascPalette(std::span<const MRPRGBQUAD> entries);
// The RIFF "PAL " bytes of the first kPaletteMaxEntries entries (version 0x300).
std::vector<uint8_t> EncodeMicrosoftPalette(std::span<const MRPRGBQUAD> entries);

// One palette file, loaded once when the object is made.
class HXPaletteFile {
public:
    explicit HXPaletteFile(std::string_view path);

    bool IsValid() const { return valid_; }
    int ColourCount() const { return count_; }

    // The colours in colour-table order (blue, green, red, 0); empty when invalid.
    std::span<const MRPRGBQUAD> RgbQuads();

private:
    struct Entry {
        uint8_t red;
        uint8_t green;
        uint8_t blue;
        uint8_t flags;
    };
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    static bool HasPaletteExtension(std::string_view path);
    bool ReadRiff(std::FILE* file);
    bool ReadJasc(std::FILE* file);

    bool valid_ = false;
    uint16_t version_ = 0x300;
    uint16_t count_ = 0;
    std::array<Entry, kPaletteMaxEntries> entries_{};
    std::optional<std::array<MRPRGBQUAD, kPaletteMaxEntries>> quads_;
};
