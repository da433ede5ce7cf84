// info and filters: what the Properties dialog shows, and what the registry holds.
#include <cstdio>
#include <string>

#include "HXCliCommands.h"
#include "HXCliOperations.h"
#include "HXCliProject.h"
#include "HXCliSession.h"
#include "HXExportPresets.h"
#include "HXJsonText.h"
#include "HXMovieProperties.h"
#include "HXPluginFilter.h"

namespace {

// Copies a fixed-size character field up to its first NUL or its end. A name that fills the field
// has no terminator, so building a string from the pointer alone could read past it. With a size
// of 4, "avi" and a NUL gives "avi", while "mpeg" without one gives all four characters.
std::string Text(const char* field, std::size_t size) {
    std::size_t length = 0;
    while (length < size && field[length] != '\0') {
        ++length;
    }
    return std::string(field, length);
}

// Gives "video", "sound", "video,sound" or, with neither bit set, an empty string. JsonList splits
// this text at the commas, so the separator must stay a bare comma without a space.
std::string StreamKinds(uint32_t types) {
    std::string kinds;
    if ((types & MRP_STREAM_VIDEO) != 0) {
        kinds = "video";
    }
    if ((types & MRP_STREAM_SOUND) != 0) {
        kinds += kinds.empty() ? "sound" : ",sound";
    }
    return kinds;
}

// The library of a plug-in filter; empty for a built-in one.
std::string LibraryOf(const HXFilter& filter) {
    // A failed cast is the normal case here: it yields null for a filter that is not a
    // HXPluginFilter.
    const auto* plugin = dynamic_cast<const HXPluginFilter*>(&filter);
    return plugin != nullptr ? plugin->GetLibrary().GetPath() : std::string();
}

// Turns "video,sound" into ["video","sound"] and an empty text into [].
std::string JsonList(const std::string& kinds) {
    std::string json = "[";
    std::size_t start = 0;
    while (start < kinds.size()) {
        const std::size_t comma = kinds.find(',', start);
        // For the last kind there is no comma and the count becomes a huge number; substr cuts it
        // to the end of the text. In "video,sound" the first pass takes 5 characters from 0, the
        // second takes the rest from 6.
        const std::string kind = kinds.substr(start, comma - start);
        // The opening bracket counts as one character, so a longer text means an item is already
        // there and a comma is due.
        json += (json.size() > 1 ? "," : "") + JsonString(kind);
        start = comma == std::string::npos ? kinds.size() : comma + 1;
    }
    return json + "]";
}

// One import or export filter, ready to print. It holds its own copies of the texts, so it does
// not depend on the filter's info structure afterwards.
struct FileFilterRow {
    std::string extension;
    std::string name;
    std::string kinds;
    std::string library;
};

// Also called with an MRPEXPORTINFO, so the two structures must stay interchangeable here. The
// sizes passed to Text are right only while the fields are arrays; for pointers sizeof would give
// the pointer's size.
FileFilterRow Row(const MRPIMPORTINFO& info, std::string library) {
    return {Text(info.extension, sizeof info.extension), Text(info.name, sizeof info.name),
            StreamKinds(info.streamTypes), std::move(library)};
}

// The library key is left out for a built-in filter, so a reader of the JSON has to test for it.
std::string JsonRow(const FileFilterRow& row) {
    std::string json = "{\"extension\":" + JsonString(row.extension) +
                       ",\"name\":" + JsonString(row.name) + ",\"streams\":" + JsonList(row.kinds);
    if (!row.library.empty()) {
        json += ",\"library\":" + JsonString(row.library);
    }
    return json + "}";
}

void PrintRow(const FileFilterRow& row) {
    std::printf("  %-4s %s (%s)%s%s\n", row.extension.c_str(), row.name.c_str(), row.kinds.c_str(),
                row.library.empty() ? "" : "  ", row.library.c_str());
}

} // namespace

// Expects a file name in the positional arguments, as it reads the first one without testing for
// it.
int RunInfo(HXCliArguments& arguments) {
    HXCliSession session(arguments);
    const std::string& path = arguments.positional[0];
    if (IsProjectFileName(path)) {
        const int status = OpenProject(session, path);
        if (status == kExitOk) {
            PrintScript(session.Document().GetManager());
        }
        return status;
    }
    if (!session.OpenInput(path)) {
        return kExitFailed;
    }
    const HXMovieProperties movie =
        DescribeMovie(session.Document().GetManager(), session.Document().GetPathName());
    // Asks the registry again, with the same path and import choice, for a filter to describe. If
    // none is created or it has no info, the row stays empty and the movie's properties are still
    // printed.
    std::unique_ptr<HXImportFilter> filter = session.Registry().CreateImportFilter(
        path, session.ImportChoice(), HXFilterRegistry::kAllStreams);
    FileFilterRow importer;
    if (filter && filter->GetImportInfo() != nullptr) {
        importer = Row(*filter->GetImportInfo(), LibraryOf(*filter));
    }
    if (arguments.json) {
        std::string json = "{\"file\":" + JsonString(movie.file) +
                           ",\"length\":" + JsonString(movie.length) +
                           ",\"milliseconds\":" + std::to_string(movie.milliseconds);
        // The video and audio objects appear only when the movie has that stream, so a sound-only
        // movie has no "video" key. The frame rate is written as a string, not as a number.
        if (movie.hasVideo) {
            json += ",\"video\":{\"frames\":" + std::to_string(movie.frames) +
                    ",\"width\":" + std::to_string(movie.width) +
                    ",\"height\":" + std::to_string(movie.height) +
                    ",\"colours\":" + JsonString(movie.colours) +
                    ",\"frames_per_second\":" + JsonString(movie.exactFramesPerSecond) + "}";
        }
        if (movie.hasSound) {
            json += ",\"audio\":{\"format\":" + JsonString(movie.audioFormat) + "}";
        }
        json += ",\"import_filter\":" + JsonRow(importer) + "}";
        std::printf("%s\n", json.c_str());
        return kExitOk;
    }
    std::printf("File: %s\n", movie.file.c_str());
    std::printf("Length: %s\n", movie.roundedLength.c_str());
    if (movie.hasVideo) {
        std::printf("Frames: %d\n", movie.frames);
        std::printf("Width: %d\n", movie.width);
        std::printf("Height: %d\n", movie.height);
        std::printf("Colours: %s\n", movie.colours.c_str());
        std::printf("Frames Per Second: %s\n", movie.exactFramesPerSecond.c_str());
    }
    if (movie.hasSound) {
        std::printf("Audio Format: %s\n", movie.audioFormat.c_str());
    }
    std::printf("Import Filter: %s (%s)%s%s\n", importer.name.c_str(), importer.extension.c_str(),
                importer.library.empty() ? "" : " from ", importer.library.c_str());
    return kExitOk;
}

// "options: quality (1 to 100), ..." as the filter lists its named options; empty without.
std::string NamedOptions(HXExportFilter& filter) {
    std::string answer;
    // The key "?" asks for the list: the filter is expected to refuse it and to leave the list in
    // the error text. If it accepts the key, or its text starts differently, the filter counts as
    // having no named options.
    if (filter.SetOptionText("?", "", answer) || !answer.starts_with("options: ")) {
        return {};
    }
    return answer;
}

int RunFilters(HXCliArguments& arguments) {
    HXCliSession session(arguments);
    HXFilterRegistry& registry = session.Registry();
    std::vector<FileFilterRow> imports;
    for (const std::unique_ptr<HXImportFilter>& filter : registry.ImportFilters()) {
        if (const MRPIMPORTINFO* info = filter->GetImportInfo()) {
            imports.push_back(Row(*info, LibraryOf(*filter)));
        }
    }
    // Both vectors grow together inside the same test, so index i means the same filter in each
    // when the text listing pairs them below.
    std::vector<FileFilterRow> exports;
    std::vector<std::string> exportOptions;
    for (const std::unique_ptr<HXExportFilter>& filter : registry.ExportFilters()) {
        if (const MRPEXPORTINFO* info = filter->GetExportInfo()) {
            exports.push_back(Row(*info, LibraryOf(*filter)));
            exportOptions.push_back(NamedOptions(*filter));
        }
    }
    // The JSON text is collected in both modes but printed only at the end with --json; the plain
    // listing prints as it goes.
    std::string json = "{\"import\":[";
    for (std::size_t i = 0; i < imports.size(); ++i) {
        json += (i > 0 ? "," : "") + JsonRow(imports[i]);
    }
    json += "],\"export\":[";
    for (std::size_t i = 0; i < exports.size(); ++i) {
        json += (i > 0 ? "," : "") + JsonRow(exports[i]);
    }
    const std::vector<HXExportPreset> presets =
        AvailableExportPresets(registry, session.Settings());
    json += "],\"presets\":[";
    for (std::size_t i = 0; i < presets.size(); ++i) {
        std::string options = "{";
        for (const auto& [key, value] : presets[i].options) {
            options += (options.size() > 1 ? "," : "") + JsonString(key) + ":" + JsonString(value);
        }
        // One operand has to be a std::string, since two string literals cannot be added. The
        // brace before "user" closes the options object begun above.
        json += (i > 0 ? "," : "") + std::string("{\"name\":") + JsonString(presets[i].name) +
                ",\"extension\":" + JsonString(presets[i].extension) + ",\"options\":" + options +
                "},\"user\":" + (presets[i].user ? "true" : "false") + "}";
    }
    json += "],\"edit\":[";
    if (!arguments.json) {
        std::printf("Import filters:\n");
        for (const FileFilterRow& row : imports) {
            PrintRow(row);
        }
        std::printf("Export filters:\n");
        for (std::size_t i = 0; i < exports.size(); ++i) {
            PrintRow(exports[i]);
            if (!exportOptions[i].empty()) {
                std::printf("       %s\n", exportOptions[i].c_str());
            }
        }
        std::printf("Export presets (--preset NAME):\n");
        for (const HXExportPreset& preset : presets) {
            const std::string options = PresetOptionsText(preset);
            std::printf("  %s  (%s%s%s)%s\n", preset.name.c_str(), preset.extension.c_str(),
                        options.empty() ? "" : ": ", options.c_str(),
                        preset.user ? "  user's" : "");
        }
        std::printf("Edit filters (capabilities 0..8):\n");
    }
    bool firstEdit = true;
    for (const std::unique_ptr<HXEditFilter>& filter : registry.EditFilters()) {
        const MRPEDITFILTERINFO& info = filter->GetEditFilterInfo();
        std::string item;
        // The ampersand marks a menu item's keyboard letter and is no part of the name, so "&Blur"
        // is listed as "Blur".
        for (const char c : Text(info.item, sizeof info.item)) {
            if (c != '&') {
                item += c;
            }
        }
        std::string menu;
        // Joins the parts that are not empty: "&Video", an empty submenu and "Blur" give "Video >
        // Blur", without a doubled separator.
        for (const std::string& part :
             {Text(info.menu, sizeof info.menu), Text(info.subMenu, sizeof info.subMenu), item}) {
            std::string plain;
            for (const char c : part) {
                if (c != '&') {
                    plain += c;
                }
            }
            if (!plain.empty()) {
                menu += (menu.empty() ? "" : " > ") + plain;
            }
        }
        if (item.empty()) {
            // A filter without a menu item (resize) is reached through its own command.
            filter->GetName(item);
            menu = "(no menu) " + item;
        }
        // The position of a digit is the capability's code: a string starting "1001" has codes 0
        // and 3 set and 1 and 2 clear.
        std::string caps;
        std::string capsJson = "[";
        for (int32_t code = 0; code < MRP_CAP_COUNT; ++code) {
            const bool set = filter->HasCapability(code);
            caps += set ? '1' : '0';
            capsJson += std::string(code > 0 ? "," : "") + (set ? "true" : "false");
        }
        capsJson += "]";
        // Any stream kind other than sound is listed as video.
        const std::string kind = info.streamKind == MRP_FILTER_SOUND ? "sound" : "video";
        const std::string library = filter->GetModuleName();
        if (arguments.json) {
            json += std::string(firstEdit ? "" : ",") + "{\"name\":" + JsonString(item) +
                    ",\"menu\":" + JsonString(menu) + ",\"stream\":" + JsonString(kind) +
                    ",\"capabilities\":" + capsJson;
            if (!library.empty()) {
                json += ",\"library\":" + JsonString(library);
            }
            json += "}";
            firstEdit = false;
        } else {
            std::printf("  %s (%s) caps %s%s%s\n", menu.c_str(), kind.c_str(), caps.c_str(),
                        library.empty() ? "" : "  ", library.c_str());
        }
    }
    if (arguments.json) {
        // Closes the edit array and the outer object.
        std::printf("%s]}\n", json.c_str());
    }
    return kExitOk;
}
