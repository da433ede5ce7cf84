#include "HXSettings.h"

#include <atomic>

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
