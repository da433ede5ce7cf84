/*
 * Sets the palette options from key and value text and turns them back into such text. Both
 * directions load the palette from the stored path, so NamedOptionText gives a text only when
 * loading again reproduces the current colours.
 */
#include "named_options.h"

#include "module_path.h"
#include "options_loading.h"
#include "plugin_strings.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace hxbmp24 {

bool SetNamedOption(Hxbmp24Options& options, std::string_view key, std::string_view value,
                    std::string& error) {
    if (key == "omni") {
        if (value != "1") {
            error = "omni takes 1 (to use a palette file, give file=PATH)";
            return false;
        }
        options.useOmni = 1;
        // The option is accepted even if the path does not fit or the palette does not load.
        if (!StorePath(options, OmniPalettePath())) {
            options.palettePath[0] = '\0';
        }
        LoadPaletteFromPath(options);
        return true;
    }
    if (key == "file") {
        const std::string path(value);
        std::error_code missing;
        // With an error code exists does not throw, and a failed lookup counts as a missing file.
        if (path.empty() || !std::filesystem::exists(path, missing)) {
            error = FormatString(StringId::DoesNotExist, path);
            return false;
        }
        // Work is done on a copy, so a bad file leaves the caller's options unchanged.
        Hxbmp24Options changed = options;
        changed.useOmni = 0;
        if (!StorePath(changed, path) || !LoadPaletteFromPath(changed)) {
            error = FormatString(StringId::NotValidPalette, path);
            return false;
        }
        options = changed;
        return true;
    }
    // The key "?" also returns false, with the help text in error.
    error = key == "?" ? "options: omni=1, file=PALETTE" : "unknown option " + std::string(key);
    return false;
}

bool NamedOptionText(const Hxbmp24Options& options, std::string& text) {
    const std::string_view path(options.palettePath, strnlen(options.palettePath, kPathCapacity));
    // Checked before the count is used as a size for memcmp below.
    if (options.colourCount < 0 || options.colourCount > kMaxColours) {
        return false;
    }
    // A palette the host gave (SetPalette) is not what the options would load again.
    Hxbmp24Options loaded = options;
    LoadPaletteFromPath(loaded);
    if (loaded.colourCount != options.colourCount ||
        std::memcmp(loaded.palette, options.palette,
                    sizeof(MRPRGBQUAD) * std::size_t(options.colourCount)) != 0) {
        return false;
    }
    if (options.useOmni != 0) {
        text = "omni=1";
        return true;
    }
    // SetNamedOption would refuse an empty path.
    if (path.empty() || path.find(',') != std::string_view::npos) {
        return false;
    }
    text = "file=" + std::string(path);
    return true;
}

} // namespace hxbmp24
