// Reading named options from text for a plug-in's SetFilterOptionText.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace GeneralSpace {

// A whole decimal integer within minimum..maximum.
inline bool ParseWholeNumber(std::string_view text, int32_t minimum, int32_t maximum,
                             int32_t& value) {
    int32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc{} || end != text.data() + text.size() || parsed < minimum ||
        parsed > maximum) {
        return false;
    }
    value = parsed;
    return true;
}

// Copies a one-line message into the host's buffer, cut to fit and terminated.
inline void WriteOptionError(char* buffer, int32_t size, std::string_view text) {
    if (buffer == nullptr || size <= 0) {
        return;
    }
    const std::size_t length =
        std::min<std::size_t>(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

} // namespace GeneralSpace
