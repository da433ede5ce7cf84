/*
 * Parses the one named import setting, the size of the backward cache in MiB, and applies it only
 * after the whole value has passed its checks.
 */
#include "import_option_text.h"

#include <charconv>

#include "backward_cache.h"

namespace hxmovie {

namespace {
// A mebibyte count beyond any machine's memory is a typing error.
constexpr long long kMostCacheMb = 1 << 20;
} // namespace

bool SetImportOptionText(std::string_view key, std::string_view value, std::string& error) {
    if (key != "cache-mb") {
        error = "unknown option '" + std::string(key) + "' (the movie import knows cache-mb)";
        return false;
    }
    long long mb = -1;
    const char* end = value.data() + value.size();
    const auto [last, failure] = std::from_chars(value.data(), end, mb);
    // from_chars stops at the first character that is no digit, so comparing last with end refuses
    // "64MB".
    if (value.empty() || failure != std::errc() || last != end || mb < 0 || mb > kMostCacheMb) {
        error = "cache-mb takes a whole number of MiB from 0 to " + std::to_string(kMostCacheMb) +
                ", not '" + std::string(value) + "'";
        return false;
    }
    // MiB to bytes: 64 becomes 67108864.
    SetBackwardCacheLimit(static_cast<size_t>(mb) << 20);
    return true;
}

} // namespace hxmovie
