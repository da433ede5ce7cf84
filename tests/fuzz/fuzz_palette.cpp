// The palette reader on arbitrary bytes. It reads files and insists on their extension, so
// every input is given to it under a name ending in ".pal".
#include <cstdint>
#include <cstdlib>
#include <span>

#include "HXPaletteFormat.h"
#include "fuzz_scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzScratchFile file(".pal");
    if (!file.Write(std::span(data, size))) {
        return 0;
    }
    HXPaletteFile palette(file.Path());
    if (palette.IsValid()) {
        const auto colours = palette.RgbQuads();
        if (colours.size() != std::size_t(palette.ColourCount()) || colours.size() > 256) {
            std::abort();
        }
    }
    return 0;
}
