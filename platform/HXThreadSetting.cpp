/*
 * Turns the stored thread count into a pool size; a stored 300 or -2 counts as 0, like a missing
 * value.
 */
#include "HXThreadSetting.h"

#include "HXSettings.h"
#include "HXThreadPool.h"

unsigned HXThreadSetting(const HXSettings& settings) {
    const int stored = settings.ReadInt(kHXThreadsSection, kHXThreadsKey, 0);
    return stored > 0 && stored <= kHXMaxThreads ? static_cast<unsigned>(stored) : 0;
}

void HXApplyThreadSetting(const HXSettings& settings) {
    HXThreadPool::Shared().SetThreads(HXThreadSetting(settings));
}
