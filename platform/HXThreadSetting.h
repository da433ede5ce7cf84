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
