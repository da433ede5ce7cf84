// Describing a plug-in library runs its code: its static constructors, GetPluginInfo and the
// filters' descriptions. A library that crashes or hangs there would take the whole program
// down at every start, so a new or changed library is first described once in a child process
// (the probe program), and one that crashes or hangs there is left out. A library that passes
// is loaded in this process as any other.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "HXPluginProbeCache.h"

// The probe program's name; it is installed beside the editor and the command-line tool.
inline constexpr const char* kPluginProbeProgram = "mirastel-plugin-probe";
// The line the probe program writes to kPluginProbeReportDescriptor once it has described a
// library and let it go again.
inline constexpr std::string_view kPluginProbeDescribed = "described\n";
inline constexpr int kPluginProbeReportDescriptor = 3;

struct HXPluginProbeSettings {
    std::string program;   // the probe program; empty: libraries are not probed
    std::string cacheFile; // where verdicts are kept; empty: none kept, every library probed
    std::chrono::milliseconds timeout{10000}; // a probe still running then is taken as hung
};

// The probe program beside the running program, if it is there, and the user's cache.
HXPluginProbeSettings DefaultPluginProbeSettings();

struct HXPluginProbeOutcome {
    HXPluginVerdict verdict = HXPluginVerdict::Described;
    bool probedNow = false; // false: known from the cache, or not probed at all
};

// One outcome per path, in order. Libraries the cache knows are not probed; the others are
// probed a few at a time and the cache is saved when any was. Without a probe program every
// library counts as described.
std::vector<HXPluginProbeOutcome> ProbePluginLibraries(std::span<const std::string> paths,
                                                       const HXPluginProbeSettings& settings);
