/*
 * Both thread counts start from HXThreadSetting, so a stored 300 or -1 acts like a missing value.
 */
#include "HXThreadSetting.h"

#include <algorithm>

#include "HXSettings.h"
#include "HXThreadPool.h"

unsigned HXThreadSetting(const HXSettings& settings) {
    const int stored = settings.ReadInt(kHXThreadsSection, kHXThreadsKey, 0);
    return stored > 0 && stored <= kHXMaxThreads ? static_cast<unsigned>(stored) : 0;
}

void HXApplyThreadSetting(const HXSettings& settings) {
    HXThreadPool::Shared().SetThreads(HXThreadSetting(settings));
}

unsigned HXViewerDecoderThreads(const HXSettings& settings) {
    constexpr unsigned kViewerDecoderThreads = 6;
    const unsigned bound = HXThreadSetting(settings);
    // A plain minimum would turn 0 into no threads: 0 gives 6, 4 gives 4, 16 gives 6.
    return bound == 0 ? kViewerDecoderThreads : std::min(bound, kViewerDecoderThreads);
}
