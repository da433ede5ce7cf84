#include "HXDocumentStrings.h"

#include <array>
#include <cstring>

namespace {

// Replaces each "%s" in turn; the values are never read as formats themselves, so a file name
// holding '%' is shown as it is.
std::string Fill(const char* format, std::span<const std::string_view> values) {
    std::string text;
    std::size_t next = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's' && next < values.size()) {
            text += values[next++];
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            text += '%';
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

} // namespace

std::string FormatText(const char* format, std::string_view a) {
    const std::array<std::string_view, 1> values{a};
    return Fill(format, values);
}

std::string FormatText(const char* format, std::string_view a, std::string_view b) {
    const std::array<std::string_view, 2> values{a, b};
    return Fill(format, values);
}
