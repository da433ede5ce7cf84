/*
 * Takes the extension from a path, compares extensions on their first three characters, and reads
 * the pattern list at the end of a filter's name. FilterNamePatterns checks each pattern with
 * FilterExtensionMatches, so one bad pattern voids the whole list.
 */
#include "HXFilterExtension.h"

#include <algorithm>
#include <cctype>

std::string FilterPathExtension(std::string_view path) {
    // The directory part is cut off first, so the dot in "/a.b/clip" is not taken for an
    // extension.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    return std::string(name.substr(dot + 1));
}

bool FilterExtensionMatches(std::string_view filterExtension, std::string_view extension) {
    // "jpeg" is cut to "jpe", which matches a filter's "jpe" but not "jpg". The lengths must agree
    // too, so "rm" does not match "rmv".
    const std::string_view head = extension.substr(0, 3);
    if (head.size() != filterExtension.size()) {
        return false;
    }
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(head[i])) !=
            std::tolower(static_cast<unsigned char>(filterExtension[i]))) {
            return false;
        }
    }
    return true;
}

std::string FilterNamePatterns(std::string_view name, std::string_view filterExtension) {
    if (filterExtension.empty() || name.size() < 2 || name.back() != ')') {
        return {};
    }
    const std::size_t open = name.rfind(" (");
    if (open == std::string_view::npos) {
        return {};
    }
    const std::string_view list = name.substr(open + 2, name.size() - open - 3);
    std::size_t start = 0;
    // The <= gives an empty list, or one ending in ';', a last empty pattern, which the size test
    // refuses.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        const std::string_view pattern = list.substr(start, end - start);
        if (pattern.size() < 3 || pattern.substr(0, 2) != "*.") {
            return {};
        }
        const std::string_view extension = pattern.substr(2);
        for (const char c : extension) {
            if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
                return {};
            }
        }
        if (!FilterExtensionMatches(filterExtension, extension)) {
            return {};
        }
        start = end + 1;
    }
    return std::string(list);
}
