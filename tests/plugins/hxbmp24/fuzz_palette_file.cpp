// libFuzzer target for the palette reader. The reader works on files, so every input is
// written to one scratch file with the extension the reader insists on.
#include "HXPaletteFormat.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string& ScratchFile() {
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string name = std::string(folder != nullptr ? folder : "/tmp") + "/hxbmp24-fuzz-" +
                           std::to_string(getpid()) + ".pal";
        return name;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written) {
        return 0;
    }
    HXPaletteFile palette(ScratchFile());
    if (palette.IsValid()) {
        const auto colours = palette.RgbQuads();
        if (colours.size() != std::size_t(palette.ColourCount()) || colours.size() > 256) {
            std::abort();
        }
    }
    return 0;
}
