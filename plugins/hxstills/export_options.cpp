/*
 * Checks, defaults and parses the options block of the lossy stills, whose size field marks it as
 * this filter's and is compared before the quality is looked at. SetOptionText writes only a
 * quality from 1 to 100; otherwise it leaves the block alone and fills error.
 */
#include "export_options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace hxstills {

bool HoldsOptions(const MRPFILTEROPTIONS* options) {
    return options != nullptr && options->size == sizeof(StillExportOptions);
}

void SetDefaults(StillExportOptions& options) {
    options.size = sizeof(StillExportOptions);
    options.quality = kDefaultQuality;
}

bool IsValidOptions(const StillExportOptions& options) {
    return options.size == sizeof(StillExportOptions) && options.quality >= 1 &&
           options.quality <= 100;
}

bool SetOptionText(StillExportOptions& options, const char* key, const char* value,
                   std::string& error) {
    const std::string_view name(key);
    if (name == "quality") {
        const std::string_view text(value);
        uint32_t quality = 0;
        // from_chars takes no plus sign or leading blank, and the end test refuses leftovers: "85"
        // passes, "85%" stops at the percent sign.
        const auto [end, problem] =
            std::from_chars(text.data(), text.data() + text.size(), quality);
        if (problem != std::errc() || end != text.data() + text.size() || quality < 1 ||
            quality > 100) {
            error = "quality takes a whole number from 1 to 100";
            return false;
        }
        options.quality = quality;
        return true;
    }
    error = name == "?" ? "options: quality=1..100 (default 90)"
                        : "unknown option; options: quality=1..100 (default 90)";
    return false;
}

} // namespace hxstills
