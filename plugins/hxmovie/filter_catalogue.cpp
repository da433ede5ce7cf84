/*
 * Lists the file types the plug-in imports and exports and decides which import filter answers for
 * a path. The tables are constants handed out as spans, and a filter is known by its row's
 * position. AnswersForFile is asked about one index at a time, and for any path exactly one import
 * row says yes, so two filters cannot both claim a file.
 */
#include "filter_catalogue.h"

#include <algorithm>

#include "same_letters.h"

namespace hxmovie {

namespace {
constexpr uint32_t kMovie = MRP_STREAM_VIDEO | MRP_STREAM_SOUND;

constexpr uint32_t kSound = MRP_STREAM_SOUND;

// The host compares the first three letters of a file's extension: "web" answers for .webm,
// "m2t" for .m2ts, "fla" for .flac. A name ending in patterns gives the dialogs the whole
// extension. New rows go at the end, so that the filters' numbers stay.
constexpr std::array<ImportFilterEntry, 28> kImports{{
    {"avi", "AVI Movie", kMovie},           {"mp4", "MPEG-4 Movie", kMovie},
    {"mov", "QuickTime Movie", kMovie},     {"mkv", "Matroska Movie", kMovie},
    {"mpg", "MPEG Movie", kMovie},          {"gif", "GIF Animation", MRP_STREAM_VIDEO},
    {"mp3", "MP3 Sound", kSound},           {"ts", "MPEG Transport Stream", kMovie},
    {"mts", "AVCHD Camera Movie", kMovie},  {"m2t", "Blu-ray/AVCHD Movie (*.m2ts)", kMovie},
    {"web", "WebM Movie (*.webm)", kMovie}, {"ogv", "Ogg Movie", kMovie},
    {"flv", "Flash Video", kMovie},         {"wmv", "Windows Media Video", kMovie},
    {"3gp", "3GPP Movie", kMovie},          {"m4v", "MPEG-4 Video", kMovie},
    {"mxf", "MXF Movie", kMovie},           {"y4m", "YUV4MPEG Video", MRP_STREAM_VIDEO},
    {"vob", "DVD Video", kMovie},           {"fla", "FLAC Sound (*.flac)", kSound},
    {"ogg", "Ogg Sound", kSound},           {"opu", "Opus Sound (*.opus)", kSound},
    {"m4a", "MPEG-4 Sound", kSound},        {"aac", "AAC Sound", kSound},
    {"wma", "Windows Media Audio", kSound}, {"aif", "AIFF Sound (*.aif;*.aiff)", kSound},
    {"ac3", "Dolby Digital Sound", kSound}, {"mka", "Matroska Sound", kSound},
}};

// The kind of options in a row has to fit its container: AVI has a block of its own, the four
// other movie containers share one, and GIF and the sound formats have none. The array's size is
// written out, so it must grow with a new row; a size too large would add blank entries to what
// ExportFilters() returns.
constexpr std::array<ExportFilterEntry, 11> kExports{{
    {"avi", "AVI Movie", kMovie, ExportContainer::Avi, ExportOptionsKind::Avi},
    {"mp4", "MPEG-4 Movie (H.264 or H.265, AAC)", kMovie, ExportContainer::Mp4,
     ExportOptionsKind::Movie},
    {"mkv", "Matroska Movie (lossless)", kMovie, ExportContainer::Matroska,
     ExportOptionsKind::Movie},
    {"gif", "GIF Animation", MRP_STREAM_VIDEO, ExportContainer::Gif, ExportOptionsKind::None},
    {"web", "WebM Movie, VP9 or AV1 and Opus (*.webm)", kMovie, ExportContainer::WebM,
     ExportOptionsKind::Movie},
    {"mov", "QuickTime Movie for editing (ProRes 422 or DNxHR, PCM)", kMovie, ExportContainer::Mov,
     ExportOptionsKind::Movie},
    {"fla", "FLAC Sound (*.flac)", kSound, ExportContainer::Flac, ExportOptionsKind::None},
    {"mp3", "MP3 Sound", kSound, ExportContainer::Mp3, ExportOptionsKind::None},
    {"opu", "Opus Sound (*.opus)", kSound, ExportContainer::Opus, ExportOptionsKind::None},
    {"ogg", "Ogg Vorbis Sound", kSound, ExportContainer::Ogg, ExportOptionsKind::None},
    {"m4a", "MPEG-4 Sound (AAC)", kSound, ExportContainer::M4a, ExportOptionsKind::None},
}};
} // namespace

// The span points into a constant that lives as long as the plug-in is loaded, so a caller need
// not copy the rows.
std::span<const ImportFilterEntry> ImportFilters() {
    return kImports;
}
std::span<const ExportFilterEntry> ExportFilters() {
    return kExports;
}

// Finds the one row that answers for the path and compares it with `index`; an index past the
// table is simply false.
bool AnswersForFile(std::string_view path, std::size_t index) {
    const std::size_t slash = path.find_last_of('/');
    // The folders are cut off first, so a dot in a folder name, as in "/a.b/clip", is not taken
    // for an extension.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // Takes at most three letters: "clip.webm" gives "web", "clip.ts" gives "ts", and a name
    // ending in a dot gives an empty extension.
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1, 3);
    const auto named = [extension](const ImportFilterEntry& entry) {
        return SameLetters(entry.extension, extension);
    };
    // The first match wins, so a second row with the same extension would never answer.
    const auto found = std::find_if(kImports.begin(), kImports.end(), named);
    // An unknown or missing extension falls to row 0, the AVI filter, so whatever stands first in
    // kImports also takes the files no other row claims.
    const std::size_t answering =
        found == kImports.end() ? 0 : static_cast<std::size_t>(found - kImports.begin());
    return index == answering;
}

} // namespace hxmovie
