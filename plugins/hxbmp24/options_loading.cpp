/*
 * Puts a palette path into the fixed-size record and fills the record's palette from the file it
 * names. Loading clears the old palette before it looks at the file's validity, so a failure
 * cannot leave earlier colours behind.
 */
#include "options_loading.h"

#include "HXPaletteFormat.h"

#include <algorithm>
#include <cstring>

namespace hxbmp24 {

bool StorePath(Hxbmp24Options& options, std::string_view path) {
    // One byte is kept for the NUL: of a 300-byte path, 259 bytes are stored.
    const std::size_t length = std::min(path.size(), kPathCapacity - 1);
    std::memcpy(options.palettePath, path.data(), length);
    options.palettePath[length] = '\0';
    return length == path.size();
}

bool LoadPaletteFromPath(Hxbmp24Options& options) {
    const std::string_view path(options.palettePath, strnlen(options.palettePath, kPathCapacity));
    HXPaletteFile file(path);
    std::memset(options.palette, 0, sizeof options.palette);
    options.colourCount = 0;
    if (!file.IsValid()) {
        return false;
    }
    const auto colours = file.RgbQuads();
    std::copy(colours.begin(), colours.end(), options.palette);
    options.colourCount = int32_t(colours.size());
    return true;
}

} // namespace hxbmp24
