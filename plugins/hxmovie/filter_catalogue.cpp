/*
 * Holds the fixed tables of import and export filters and picks the one import filter that answers
 * for a path. A filter's position in the table is its index, so the order of the entries decides
 * what AnswersForFile returns.
 */
#include "filter_catalogue.h"

#include <algorithm>

#include "same_letters.h"

namespace hxmovie {

namespace {
constexpr uint32_t kMovie = MRP_STREAM_VIDEO | MRP_STREAM_SOUND;

// The first entry doubles as the fallback for unmatched extensions; putting another in front
// changes which filter answers for them.
constexpr std::array<ImportFilterEntry, 7> kImports{{
    {"avi", "AVI Movie", kMovie},
    {"mp4", "MPEG-4 Movie", kMovie},
    {"mov", "QuickTime Movie", kMovie},
    {"mkv", "Matroska Movie", kMovie},
    {"mpg", "MPEG Movie", kMovie},
    {"gif", "GIF Animation", MRP_STREAM_VIDEO},
    {"mp3", "MP3 Sound", MRP_STREAM_SOUND},
}};

constexpr std::array<ExportFilterEntry, 4> kExports{{
    {"avi", "AVI Movie", kMovie, ExportContainer::Avi, ExportOptionsKind::Avi},
    {"mp4", "MPEG-4 Movie (H.264, AAC)", kMovie, ExportContainer::Mp4, ExportOptionsKind::Movie},
    {"mkv", "Matroska Movie (lossless)", kMovie, ExportContainer::Matroska,
     ExportOptionsKind::Movie},
    {"gif", "GIF Animation", MRP_STREAM_VIDEO, ExportContainer::Gif, ExportOptionsKind::None},
}};
} // namespace

// The spans view constant tables with static storage, so they stay valid for as long as the
// library is loaded.
std::span<const ImportFilterEntry> ImportFilters() {
    return kImports;
}
std::span<const ExportFilterEntry> ExportFilters() {
    return kExports;
}

bool AnswersForFile(std::string_view path, std::size_t index) {
    // Cutting the folders off first keeps a dot in a folder name from counting: "a.mkv/clip" has
    // no extension.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // "trip.movie" gives "mov" and so index 2. A name ending in a dot gives an empty extension,
    // since substr accepts a start equal to the length.
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1, 3);
    const auto named = [extension](const ImportFilterEntry& entry) {
        return SameLetters(entry.extension, extension);
    };
    const auto found = std::find_if(kImports.begin(), kImports.end(), named);
    const std::size_t answering =
        found == kImports.end() ? 0 : static_cast<std::size_t>(found - kImports.begin());
    return index == answering;
}

} // namespace hxmovie
