/*
 * Takes the extension from a path's last component and compares extensions the way the filters do.
 */
#include "HXFilterExtension.h"

#include <cctype>

std::string FilterPathExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    return std::string(name.substr(dot + 1));
}

bool FilterExtensionMatches(std::string_view filterExtension, std::string_view extension) {
    // Only the tested extension is cut, so "mpeg" becomes "mpe" and matches "MPE", while "ts"
    // fails a three-letter filter on length.
    const std::string_view head = extension.substr(0, 3);
    if (head.size() != filterExtension.size()) {
        return false;
    }
    for (std::size_t i = 0; i < head.size(); ++i) {
        // tolower needs a value in unsigned char range; a negative char would be undefined
        // behaviour.
        if (std::tolower(static_cast<unsigned char>(head[i])) !=
            std::tolower(static_cast<unsigned char>(filterExtension[i]))) {
            return false;
        }
    }
    return true;
}
