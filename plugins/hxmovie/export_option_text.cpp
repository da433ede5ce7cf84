#include "export_option_text.h"

#include <array>
#include <charconv>

namespace hxmovie {

namespace {

constexpr std::array<std::string_view, kAviVideoCodecCount> kCodecNames = {
    "uncompressed", "lossless", "mjpeg", "mpeg4", "h264"};

constexpr std::string_view kCodecChoices = "uncompressed, lossless, mjpeg, mpeg4 or h264";

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool SetAviOptionText(AviExportOptions& options, std::string_view key, std::string_view value,
                      std::string& error) {
    if (key == "codec") {
        for (uint32_t i = 0; i < kAviVideoCodecCount; ++i) {
            if (SameLetters(value, kCodecNames[i])) {
                options.codec = i;
                return true;
            }
        }
        error =
            "codec must be " + std::string(kCodecChoices) + ", not '" + std::string(value) + "'";
        return false;
    }
    if (key == "quality") {
        uint32_t quality = 0;
        const auto [end, result] =
            std::from_chars(value.data(), value.data() + value.size(), quality);
        if (result != std::errc{} || end != value.data() + value.size() || quality < 1 ||
            quality > 100) {
            error =
                "quality must be a whole number from 1 to 100, not '" + std::string(value) + "'";
            return false;
        }
        options.quality = quality;
        return true;
    }
    error = "unknown option '" + std::string(key) + "'; the AVI export knows codec (" +
            std::string(kCodecChoices) + ") and quality (1 to 100)";
    return false;
}

} // namespace hxmovie
