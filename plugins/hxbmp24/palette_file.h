// One palette file, JASC-PAL text or RIFF "PAL ", loaded once when the object is made.
#ifndef HXBMP24_PALETTE_FILE_H
#define HXBMP24_PALETTE_FILE_H

#include "mrpmedia.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace hxbmp24 {

class PaletteFile {
public:
    explicit PaletteFile(std::string_view path);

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
    std::array<Entry, 256> entries_{};
    std::optional<std::array<MRPRGBQUAD, 256>> quads_;
};

} // namespace hxbmp24

#endif
