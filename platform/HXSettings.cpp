/*
 * Builds the settings path from the environment, without creating or checking anything on disk.
 */
#include "HXSettings.h"

#include <cstdlib>

std::filesystem::path HXSettingsFilePath() {
    std::filesystem::path base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty value counts as unset.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            return {};
        }
        base = std::filesystem::path(home) / ".config";
    }
    return base / "Halvex" / "Mirastel.conf";
}
