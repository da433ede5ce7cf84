// The import and export filters this library declares, in the order the host lists them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "movie_writer.h"

namespace hxmovie {

struct ImportFilterEntry {
    const char* extension;
    const char* name;
    uint32_t streamTypes;
};

// Which options block an export filter takes.
enum class ExportOptionsKind { None, Avi, Movie };

struct ExportFilterEntry {
    const char* extension;
    const char* name;
    uint32_t streamTypes;
    ExportContainer container;
    ExportOptionsKind options;
};

std::span<const ImportFilterEntry> ImportFilters();
std::span<const ExportFilterEntry> ExportFilters();

// Every import filter of this library reads any container FFmpeg knows, so only one answers
// for a file: the one named for the file's extension (its first three letters, in any case),
// or the first filter for an extension none is named for. The host then reports the filter
// a person expects.
bool AnswersForFile(std::string_view path, std::size_t index);

} // namespace hxmovie
