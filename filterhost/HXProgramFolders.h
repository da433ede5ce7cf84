// The folders the programs keep their parts in, relative to the running program: in the build
// tree (or any folder holding the program with "filters" beside it) the plug-ins are beside
// it; in an installed tree they are in the prefix's plug-in folder. Both are found from the
// program's own location, so a moved prefix still works.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The folder holding the running program; empty when its path cannot be read.
std::filesystem::path RunningProgramFolder();

// `besideName` below programFolder when that folder exists or installedRelative does not,
// otherwise installedRelative (relative to programFolder, e.g. "../lib/mirastel/filters").
std::filesystem::path BesideOrInstalledFolder(const std::filesystem::path& programFolder,
                                              std::string_view besideName,
                                              std::string_view installedRelative);

// True when programFolder is the bin folder of an installed tree: no plug-in folder beside the
// program, but the installed plug-in folder is there.
bool IsInstalledProgramFolder(const std::filesystem::path& programFolder);

// The installed tree's plug-in and help folders as seen from its bin folder.
std::string_view InstalledFiltersFromProgram();
std::string_view InstalledHelpFromProgram();
