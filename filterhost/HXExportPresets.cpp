/*
 * Joins a fixed table of export presets with the user's own, which the settings hold as a count
 * and one tab-separated text per numbered entry. Reading parses those entries and drops the ones
 * that do not parse; saving reads the list back, puts the new preset in and rewrites the entries
 * before the count. A preset acts on an export filter as option texts, set in list order. Names
 * and extensions are compared without regard to case.
 */
#include "HXExportPresets.h"

#include <algorithm>
#include <cctype>

#include "HXExportFilter.h"
#include "HXFilterExtension.h"
#include "HXFilterRegistry.h"

namespace {

constexpr std::string_view kSection = "ExportPresets";
constexpr std::string_view kCountKey = "Count";
// Bounds what a damaged settings file can make the program read.
constexpr int kMostUserPresets = 256;

// The sizes are compared first because std::equal reads b as far as a reaches. Taking the bytes as
// unsigned char keeps std::tolower within its defined range for values above 127.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string EntryKey(int index) {
    return "Preset" + std::to_string(index + 1);
}

// One preset a line: name, extension and each KEY=VALUE, separated by tabs.
std::string EntryText(const HXExportPreset& preset) {
    std::string text = preset.name + '\t' + preset.extension;
    for (const auto& [key, value] : preset.options) {
        text += '\t' + key + '=' + value;
    }
    return text;
}

bool ParseEntry(std::string_view text, HXExportPreset& preset) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // The test is <= so that a trailing tab still yields a last, empty field. For "a\tb" the
    // fields start at 0 and 2, and start = 4 then ends the loop.
    while (start <= text.size()) {
        const std::size_t tab = std::min(text.find('\t', start), text.size());
        fields.push_back(text.substr(start, tab - start));
        start = tab + 1;
    }
    if (fields.size() < 2 || fields[0].empty() || fields[1].empty() || fields[1].size() > 3) {
        return false;
    }
    // The preset is overwritten before its options are checked, so after a false return it may be
    // half filled; the reader then discards it.
    preset = HXExportPreset{std::string(fields[0]), std::string(fields[1]), {}, true};
    for (std::size_t i = 2; i < fields.size(); ++i) {
        // The first '=' splits the field, so a value may contain more of them: "k=a=b" gives key
        // "k" and value "a=b".
        const std::size_t equals = fields[i].find('=');
        if (equals == std::string_view::npos || equals == 0) {
            return false;
        }
        preset.options.emplace_back(std::string(fields[i].substr(0, equals)),
                                    std::string(fields[i].substr(equals + 1)));
    }
    return true;
}

bool HasExportFilter(const HXFilterRegistry& registry, std::string_view extension) {
    for (const std::unique_ptr<HXExportFilter>& filter : registry.ExportFilters()) {
        const MRPEXPORTINFO* info = filter->GetExportInfo();
        if (info != nullptr && SameName(RecordText(info->extension), extension)) {
            return true;
        }
    }
    return false;
}

// A tab would split a field in two when the entry is read back, and a line break would end its
// single line.
bool PlainText(std::string_view text) {
    return text.find_first_of("\t\r\n") == std::string_view::npos;
}

} // namespace

std::span<const HXExportPreset> BuiltInExportPresets() {
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    static const std::vector<HXExportPreset> presets = {
        {"Web H.264", "mp4", {{"codec", "h264"}, {"quality", "75"}, {"preset", "medium"}}, false},
        {"Web VP9", "web", {{"codec", "vp9"}, {"quality", "70"}, {"preset", "fast"}}, false},
        {"Archive lossless", "mkv", {{"codec", "lossless"}}, false},
        {"Editing intermediate ProRes", "mov", {{"codec", "prores"}, {"profile", "hq"}}, false},
        {"Chat GIF", "gif", {}, false},
    };
    return presets;
}

std::vector<HXExportPreset> ReadUserExportPresets(const HXSettings& settings) {
    std::vector<HXExportPreset> presets;
    // A negative count reads as 0.
    const int count = std::clamp(settings.ReadInt(kSection, kCountKey, 0), 0, kMostUserPresets);
    for (int i = 0; i < count; ++i) {
        HXExportPreset preset;
        if (ParseEntry(settings.ReadString(kSection, EntryKey(i), ""), preset)) {
            presets.push_back(std::move(preset));
        }
    }
    return presets;
}

bool SaveUserExportPreset(HXSettings& settings, const HXExportPreset& preset) {
    // These checks refuse what ParseEntry could not read back.
    if (preset.name.empty() || preset.extension.empty() || preset.extension.size() > 3 ||
        !PlainText(preset.name) || !PlainText(preset.extension) ||
        FindExportPreset(BuiltInExportPresets(), preset.name) != nullptr) {
        return false;
    }
    for (const auto& [key, value] : preset.options) {
        if (key.empty() || key.find('=') != std::string::npos || !PlainText(key) ||
            !PlainText(value)) {
            return false;
        }
    }
    std::vector<HXExportPreset> presets = ReadUserExportPresets(settings);
    // Erasing comes before the size check, so a full list of 256 still accepts a replacement. The
    // replacement moves to the end of the list.
    std::erase_if(presets, [&](const HXExportPreset& p) { return SameName(p.name, preset.name); });
    if (presets.size() >= static_cast<std::size_t>(kMostUserPresets)) {
        return false;
    }
    presets.push_back(preset);
    for (std::size_t i = 0; i < presets.size(); ++i) {
        if (!settings.WriteString(kSection, EntryKey(static_cast<int>(i)), EntryText(presets[i]))) {
            return false;
        }
    }
    // The count goes last: if an entry fails to write, the old count still stands.
    return settings.WriteInt(kSection, kCountKey, static_cast<int>(presets.size()));
}

std::vector<HXExportPreset> AvailableExportPresets(const HXFilterRegistry& registry,
                                                   const HXSettings& settings) {
    std::vector<HXExportPreset> presets;
    for (const HXExportPreset& preset : BuiltInExportPresets()) {
        if (HasExportFilter(registry, preset.extension)) {
            presets.push_back(preset);
        }
    }
    // The built-in presets are already in the list, so a user preset with the name of an offered
    // one is left out.
    for (HXExportPreset& preset : ReadUserExportPresets(settings)) {
        if (HasExportFilter(registry, preset.extension) &&
            FindExportPreset(presets, preset.name) == nullptr) {
            presets.push_back(std::move(preset));
        }
    }
    return presets;
}

// The result points into the caller's storage and lasts no longer than that does.
const HXExportPreset* FindExportPreset(std::span<const HXExportPreset> presets,
                                       std::string_view name) {
    const auto found = std::find_if(presets.begin(), presets.end(), [name](const auto& preset) {
        return SameName(preset.name, name);
    });
    return found == presets.end() ? nullptr : &*found;
}

std::string PresetOptionsText(const HXExportPreset& preset) {
    std::string text;
    for (const auto& [key, value] : preset.options) {
        text += (text.empty() ? "" : " ") + key + "=" + value;
    }
    return text;
}

bool ApplyExportPreset(const HXExportPreset& preset, HXExportFilter& filter, std::string& error) {
    for (const auto& [key, value] : preset.options) {
        std::string reason;
        // Stops at the first refused option; the options set before it stay set on the filter.
        if (!filter.SetOptionText(key, value, reason)) {
            error = "preset '" + preset.name + "': " + key + "=" + value + ": " + reason;
            return false;
        }
    }
    return true;
}
