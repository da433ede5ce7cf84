/*
 * Ties the filter named in a project to the one in the registry. IdentifyProjectFilter makes the
 * name, library and index that are saved; MissingFilterText compares the same three with a
 * registered filter through the same helpers, so a change to how they are formed affects projects
 * already written. AbsoluteOptionPaths makes the file paths in option text absolute, and
 * ConfigurePluginFilter applies option text to a plug-in filter.
 */
#include "HXProjectFilters.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <vector>

#include "HXFilterOptions.h"
#include "HXFilterRegistry.h"
#include "HXPaletteFormat.h"
#include "HXPluginEditFilter.h"

namespace {

namespace fs = std::filesystem;

// Only the file name is kept, so /opt/a/blur.so and /usr/lib/blur.so both read blur.so. An empty
// result stands for a built-in filter.
std::string LibraryName(const HXEditFilter& filter) {
    const std::string module = filter.GetModuleName();
    return module.empty() ? std::string() : fs::path(module).filename().string();
}

// The colours of a palette file; false with a message.
bool ReadPalette(const std::string& path, std::vector<MRPRGBQUAD>& colours, std::string& error) {
    std::error_code ignored;
    if (!fs::exists(path, ignored)) {
        error = path + " does not exist.";
        return false;
    }
    HXPaletteFile file(path);
    if (!file.IsValid()) {
        error = path + " is not a valid palette file.";
        return false;
    }
    const std::span<const MRPRGBQUAD> read = file.RgbQuads();
    // Colours past the 256th are dropped, the most an 8-bit palette can hold.
    colours.assign(read.begin(), read.begin() + std::min<std::size_t>(read.size(), 256));
    return true;
}

} // namespace

bool SameProjectName(std::string_view a, std::string_view b) {
    // The sizes are compared first because equal() reads as many characters of b as a has. The
    // casts matter as tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string ProjectFilterName(const HXEditFilter& filter) {
    std::string name;
    for (const char c : std::string_view(filter.GetEditFilterInfo().item)) {
        if (c == '\0') {
            break;
        }
        if (c != '&') {
            name += c;
        }
    }
    return name;
}

HXEditFilter* FindProjectFilter(HXFilterRegistry& registry, std::string_view name) {
    // If two filters share a name, the first in registry order wins.
    for (const std::unique_ptr<HXEditFilter>& filter : registry.EditFilters()) {
        if (SameProjectName(ProjectFilterName(*filter), name)) {
            return filter.get();
        }
    }
    return nullptr;
}

HXProjectFilter IdentifyProjectFilter(const HXEditFilter& filter, std::string options) {
    HXProjectFilter identity;
    identity.name = ProjectFilterName(filter);
    identity.library = LibraryName(filter);
    if (!identity.library.empty()) {
        identity.index = filter.GetFilterIndex();
    }
    identity.options = std::move(options);
    return identity;
}

std::string MissingFilterText(HXFilterRegistry& registry, const HXProjectFilter& wanted,
                              const std::string& entry) {
    const HXEditFilter* filter = FindProjectFilter(registry, wanted.name);
    if (filter != nullptr && LibraryName(*filter) == wanted.library &&
        (wanted.library.empty() || filter->GetFilterIndex() == wanted.index)) {
        return {};
    }
    if (wanted.library.empty()) {
        return entry + ": there is no built-in filter " + wanted.name + ".";
    }
    return entry + ": the plug-in " + wanted.library + " (filter " + std::to_string(wanted.index) +
           ", " + wanted.name + ") is not installed.";
}

std::string AbsoluteOptionPaths(std::string_view options) {
    std::string result;
    std::size_t start = 0;
    // The test is <= so that an empty last item is kept: "a=1," comes out unchanged. With /home/u
    // current, "file=x.pal,b=2" becomes "file=/home/u/x.pal,b=2".
    while (start <= options.size()) {
        std::size_t comma = options.find(',', start);
        if (comma == std::string_view::npos) {
            comma = options.size();
        }
        std::string item(options.substr(start, comma - start));
        for (const std::string_view key : {"palette=", "file="}) {
            if (item.starts_with(key) && item.size() > key.size()) {
                item = std::string(key) +
                       fs::absolute(fs::path(item.substr(key.size()))).lexically_normal().string();
            }
        }
        result += (start == 0 ? "" : ",") + item;
        start = comma + 1;
    }
    return result;
}

bool ConfigurePluginFilter(HXEditFilter& filter, std::string_view options, std::string& error,
                           bool& badOption) {
    // Starts out true and is cleared only for a palette that cannot be read or is refused. It
    // stays true on success as well, so it means something only after false.
    badOption = true;
    HXFilterOptionList list;
    std::string palettePath;
    // The palette is taken out of the list so that it does not reach the plug-in with the rest.
    // For a filter that does not reduce to 8 bits the key stays in and goes on to SetOptionText.
    if (!list.Parse(options, error) ||
        (filter.HasCapability(MRP_CAP_TO_8_BIT) && !list.TakeText("palette", palettePath, error))) {
        return false;
    }
    std::vector<MRPRGBQUAD> colours;
    if (!palettePath.empty() && !ReadPalette(palettePath, colours, error)) {
        badOption = false;
        return false;
    }
    // The rest are the plug-in's own named options, which it checks itself.
    auto* named = dynamic_cast<HXPluginEditFilter*>(&filter);
    for (const auto& [key, value] : list.TakeRemaining()) {
        if (named == nullptr || !named->SetOptionText(key, value, error)) {
            return false;
        }
    }
    if (!palettePath.empty() &&
        !filter.SetPalette(colours.data(), static_cast<int32_t>(colours.size()))) {
        badOption = false;
        error = "the filter refused the palette";
        return false;
    }
    return true;
}

int ImportFilterChoice(HXFilterRegistry& registry, std::string_view extension) {
    if (extension.empty()) {
        return 0;
    }
    // The open dialog lists the import filters that have a record.
    int listed = 0;
    for (const std::unique_ptr<HXImportFilter>& filter : registry.ImportFilters()) {
        const MRPIMPORTINFO* info = filter->GetImportInfo();
        // Filters without a record must not be counted, or the number would no longer match the
        // dialog's: with records none, avi, mov, the extension MOV gives 2.
        if (info == nullptr) {
            continue;
        }
        ++listed;
        // strnlen stops at the end of the field, so an extension that fills it without a closing
        // zero is not read past its end.
        const std::string_view own(info->extension,
                                   ::strnlen(info->extension, sizeof info->extension));
        if (SameProjectName(own, extension)) {
            return listed;
        }
    }
    return -1;
}
