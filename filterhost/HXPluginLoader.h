// Finding and registering the plug-in libraries of a folder. HXFilterRegistry::LoadPlugins
// (declared with the registry) is defined with these.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "HXPluginProbe.h"

class HXFilterRegistry;
class HXUserInterface;

// No library has more filters of one kind than a menu could show; a count beyond this is a
// broken record and only this many indices are looked at.
inline constexpr int32_t kMaxPluginFiltersPerKind = 256;

// The "filters" folder beside the running program, or the plug-in folder of the installed tree
// it runs from; empty when the program's own path cannot be read.
std::string GetPluginFolder();

// The "*.so" files of `folder` in name order, as full paths; empty when the folder cannot be
// read. A file reached again through a link (or under a second name) is left out, so that one
// library is registered once.
std::vector<std::string> FindPluginLibraries(std::string_view folder);

// The one message about libraries the probe found crashing or hanging; empty when none was.
std::string PluginsLeftOutMessage(std::span<const std::string> paths,
                                  std::span<const HXPluginProbeOutcome> outcomes,
                                  std::chrono::milliseconds timeout);

// Loads one library and registers the filters it declares that are valid. The counts the
// library reports are not trusted: each kind stops at its first index the plug-in does not
// describe, and at kMaxPluginFiltersPerKind; registration stops once the prototypes' options
// blocks would pass a bound. True when the library was accepted, even if none of its filters
// was. A library whose GetPluginInfo refuses its record is reported through ui; one that is no
// plug-in at all is skipped silently.
bool LoadPluginLibrary(HXFilterRegistry& registry, const std::string& path, HXUserInterface& ui);
