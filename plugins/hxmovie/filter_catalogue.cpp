#include "filter_catalogue.h"

namespace hxmovie {

namespace {
constexpr uint32_t kMovie = MRP_STREAM_VIDEO | MRP_STREAM_SOUND;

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
    {"avi", "AVI Movie", kMovie, ExportContainer::Avi, true},
    {"mp4", "MPEG-4 Movie (H.264, AAC)", kMovie, ExportContainer::Mp4, false},
    {"mkv", "Matroska Movie (lossless)", kMovie, ExportContainer::Matroska, false},
    {"gif", "GIF Animation", MRP_STREAM_VIDEO, ExportContainer::Gif, false},
}};
} // namespace

std::span<const ImportFilterEntry> ImportFilters() {
    return kImports;
}
std::span<const ExportFilterEntry> ExportFilters() {
    return kExports;
}

} // namespace hxmovie
