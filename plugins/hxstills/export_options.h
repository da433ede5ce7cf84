// The options block of the lossy export filters (JPEG, WebP) and its named options.
#pragma once

#include <cstdint>
#include <string>

#include "mrpplugin.h"

namespace hxstills {

struct StillExportOptions {
    uint32_t size;    // sizeof(StillExportOptions)
    uint32_t quality; // 1 to 100, 100 the best
};

constexpr uint32_t kDefaultQuality = 90;

// The block the host allocated with the size this filter declared.
bool HoldsOptions(const MRPFILTEROPTIONS* options);
void SetDefaults(StillExportOptions& options);
bool IsValidOptions(const StillExportOptions& options);
// `quality=1..100`; the key "?" lists the options.
bool SetOptionText(StillExportOptions& options, const char* key, const char* value,
                   std::string& error);

} // namespace hxstills
