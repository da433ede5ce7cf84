// The import and export filters this library declares, in the order the host lists them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "movie_writer.h"

namespace hxmovie {

struct ImportFilterEntry {
    const char* extension;
    const char* name;
    uint32_t streamTypes;
};

struct ExportFilterEntry {
    const char* extension;
    const char* name;
    uint32_t streamTypes;
    ExportContainer container;
    bool hasOptions;
};

std::span<const ImportFilterEntry> ImportFilters();
std::span<const ExportFilterEntry> ExportFilters();

} // namespace hxmovie
