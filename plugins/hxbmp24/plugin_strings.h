// The plug-in's own string table, looked up by the same ids its resources have always used.
#ifndef HXBMP24_PLUGIN_STRINGS_H
#define HXBMP24_PLUGIN_STRINGS_H

#include <string>
#include <string_view>

namespace hxbmp24 {

enum class StringId {
    Name = 1,
    Maker = 2,
    Notice = 3,
    Maker2 = 4,
    Menu = 5,
    Item = 6,
    Description = 7,
    PaletteFilter = 8,
    DoesNotExist = 9,
    NotValidPalette = 10,
};

std::string_view LoadString(StringId id);

// Replaces the single "%s" of a message string with `argument`.
std::string FormatString(StringId id, std::string_view argument);

} // namespace hxbmp24

#endif
