// File extensions as the filters compare them: without the dot, on their first 3 characters,
// ignoring case.
#pragma once

#include <string>
#include <string_view>

// The extension of the last path component without its dot; empty when there is none.
std::string FilterPathExtension(std::string_view path);
// Whether a filter's extension equals the first 3 characters of `extension`, ignoring case.
bool FilterExtensionMatches(std::string_view filterExtension, std::string_view extension);
// The patterns a filter's name ends with, for extensions longer than the record's three
// letters: "WebM Movie (*.webm)" gives "*.webm", "AIFF Sound (*.aif;*.aiff)" "*.aif;*.aiff".
// Each pattern is "*." and letters or digits beginning with the record's extension, since the
// host hands the filter every file whose extension begins so. Empty when the name ends with
// no such list.
std::string FilterNamePatterns(std::string_view name, std::string_view filterExtension);
// The text of a fixed-size record field, which need not be NUL-terminated.
template <std::size_t N> std::string_view RecordText(const char (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length] != '\0') {
        ++length;
    }
    return {field, length};
}
// Writes `text` into a fixed-size record field, cut to fit and NUL-terminated.
template <std::size_t N> void SetRecordText(char (&field)[N], std::string_view text) {
    std::size_t i = 0;
    for (; i < text.size() && i + 1 < N; ++i) {
        field[i] = text[i];
    }
    for (; i < N; ++i) {
        field[i] = '\0';
    }
}
