/*
 * Maps string ids to fixed English texts and fills an argument into the message texts. The views
 * returned refer to string literals, so they stay valid for the whole run.
 */
#include "plugin_strings.h"

namespace hxbmp24 {

std::string_view LoadString(StringId id) {
    switch (id) {
    case StringId::Name:
        return "Bitmap Converter";
    case StringId::Maker:
    case StringId::Maker2:
        return "Halvex";
    case StringId::Notice:
        return "Copyright (c) Halvex. All rights reserved.";
    case StringId::Menu:
        return "Video";
    case StringId::Item:
        return "Convert to 256 colours";
    case StringId::Description:
        return "Converts 24 bit movie to 8 bit movie";
    case StringId::PaletteFilter:
        return "Palette Files (*.pal)";
    case StringId::DoesNotExist:
        return "%s does not exist.";
    case StringId::NotValidPalette:
        return "%s is not a valid palette file.";
    }
    // Reached only by a value that is no enumerator; the caller gets an empty view.
    return {};
}

std::string FormatString(StringId id, std::string_view argument) {
    std::string text(LoadString(id));
    // Only the first "%s" is replaced, in one pass, so a "%s" inside the argument stays as it is.
    if (const auto at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, argument);
    }
    return text;
}

} // namespace hxbmp24
