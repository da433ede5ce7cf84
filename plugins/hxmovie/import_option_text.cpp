/*
 * Checks one named option and passes its value to the setter of the part that uses it. The key is
 * tested first, so the later branches deal with known names alone, and the last number branch can
 * only mean cache-mb. A setter runs only after its value has passed every check, so a refused
 * option leaves the settings as they were and only fills the error text.
 */
#include "import_option_text.h"

#include <charconv>

#include "backward_cache.h"
#include "decoded_sound_cache.h"
#include "ffmpeg_owners.h"
#include "picture_orientation.h"

namespace hxmovie {

namespace {
// A mebibyte count beyond any machine's memory is a typing error.
constexpr long long kMostCacheMb = 1 << 20;
// FFmpeg's frame threading takes no more.
constexpr long long kMostDecoderThreads = 16;
} // namespace

bool SetImportOptionText(std::string_view key, std::string_view value, std::string& error) {
    const bool threads = key == "decoder-threads";
    const bool sound = key == "sound-cache-mb";
    const bool rotate = key == "autorotate";
    if (key != "cache-mb" && !threads && !sound && !rotate) {
        error = "unknown option '" + std::string(key) +
                "' (the movie import knows cache-mb, sound-cache-mb, decoder-threads and "
                "autorotate)";
        return false;
    }
    if (rotate) {
        if (value != "0" && value != "1") {
            error = "autorotate takes 1 (frames upright as the movie says) or 0 (as stored), "
                    "not '" +
                    std::string(value) + "'";
            return false;
        }
        SetTurnUpright(value == "1");
        return true;
    }
    const long long most = threads ? kMostDecoderThreads : kMostCacheMb;
    long long number = -1;
    const char* end = value.data() + value.size();
    const auto [last, failure] = std::from_chars(value.data(), end, number);
    // The minus sign is something from_chars accepts, hence the test for negative numbers.
    // Comparing `last` with the end refuses trailing text: "64x" parses as 64 but stops one
    // character early.
    if (value.empty() || failure != std::errc() || last != end || number < 0 || number > most) {
        error = std::string(key) + " takes a whole number" + (threads ? "" : " of MiB") +
                " from 0 to " + std::to_string(most) + ", not '" + std::string(value) + "'";
        return false;
    }
    if (threads) {
        SetDecoderThreadLimit(static_cast<int>(number));
    } else if (sound) {
        // Widened before the shift so that the largest count, 1 << 20 MiB, becomes 1 << 40 bytes
        // without overflowing.
        SetSoundCacheLimit(static_cast<uint64_t>(number) << 20);
    } else {
        SetBackwardCacheLimit(static_cast<size_t>(number) << 20);
    }
    return true;
}

} // namespace hxmovie
