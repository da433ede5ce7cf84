// Named export presets: an export filter, by its extension, with named options set. The
// program brings a few; the user's own are kept in the settings.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "HXSettings.h"

class HXExportFilter;
class HXFilterRegistry;

struct HXExportPreset {
    std::string name;
    std::string extension; // the export filter's, as its record names it: "mp4", "web"
    std::vector<std::pair<std::string, std::string>> options; // KEY=VALUE, applied in order
    bool user = false;
};

// The program's presets, in the order they are offered.
std::span<const HXExportPreset> BuiltInExportPresets();
// The user's presets from the settings; damaged entries are skipped.
std::vector<HXExportPreset> ReadUserExportPresets(const HXSettings& settings);
// Adds `preset` to the user's presets, replacing one of the same name (ignoring case); false
// when the name is empty, holds a tab or a line break, is a built-in preset's, or the settings
// could not be written.
bool SaveUserExportPreset(HXSettings& settings, const HXExportPreset& preset);

// The built-in and the user's presets whose export filter the registry has.
std::vector<HXExportPreset> AvailableExportPresets(const HXFilterRegistry& registry,
                                                   const HXSettings& settings);
// The preset of that name, ignoring case; null when there is none.
const HXExportPreset* FindExportPreset(std::span<const HXExportPreset> presets,
                                       std::string_view name);
// The options as one line of text: "codec=h264 quality=80".
std::string PresetOptionsText(const HXExportPreset& preset);
// Sets the preset's options on `filter`; false with the filter's reason, naming the option.
bool ApplyExportPreset(const HXExportPreset& preset, HXExportFilter& filter, std::string& error);
