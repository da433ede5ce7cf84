// Finding and registering the plug-in libraries of a folder. HXFilterRegistry::LoadPlugins
// (declared with the registry) is defined with these.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class HXFilterRegistry;

// The "filters" folder beside the running program; empty when the program's own path cannot
// be read.
std::string GetPluginFolder();

// The "*.so" files of `folder` in name order, as full paths; empty when the folder cannot be
// read.
std::vector<std::string> FindPluginLibraries(std::string_view folder);

// Loads one library and registers the filters it declares that are valid. True when the
// library was accepted, even if none of its filters was. A library whose GetPluginInfo refuses
// its record is reported to the user; one that is no plug-in at all is skipped silently.
bool LoadPluginLibrary(HXFilterRegistry& registry, const std::string& path);
