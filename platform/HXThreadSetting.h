// The user's bound on the threads the per-frame work uses: "Preferences" / "Threads", 0 for
// one per core.
#pragma once

#include <string_view>

class HXSettings;

inline constexpr std::string_view kHXThreadsSection = "Preferences";
inline constexpr std::string_view kHXThreadsKey = "Threads";
// More threads than this are taken for a typing error.
inline constexpr int kHXMaxThreads = 256;

// The stored value, 0 when it is missing or out of range.
unsigned HXThreadSetting(const HXSettings& settings);
// Sizes the shared pool by the stored value.
void HXApplyThreadSetting(const HXSettings& settings);

// The threads of one video decoder where pictures are decoded one at a time to be shown (the
// editor, its player): six, or the stored bound when it is lower. Each frame thread holds
// pictures of its own (some 8 MiB for 1080p H.264), and past six they shorten a 1080p seek by
// little: six keep such seeks near 30 ms and the movie open under 150 MiB.
unsigned HXViewerDecoderThreads(const HXSettings& settings);
