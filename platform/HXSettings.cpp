#include "HXSettings.h"

#include <atomic>
#include <cstdlib>

#include "HXMemorySettings.h"

namespace {

HXMemorySettings& FallbackSettings() {
    static HXMemorySettings settings;
    return settings;
}

std::atomic<HXSettings*> g_settings{nullptr};

} // namespace

HXSettings& GetSettings() {
    HXSettings* settings = g_settings.load();
    return settings != nullptr ? *settings : FallbackSettings();
}

HXSettings* SetSettings(HXSettings* settings) {
    return g_settings.exchange(settings);
}

std::filesystem::path HXSettingsFilePath() {
    std::filesystem::path base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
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
