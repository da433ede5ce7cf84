// How a project names the edit filter an entry applied, finds it again, and gives a plug-in
// filter the settings the project keeps for it.
#pragma once

#include <string>
#include <string_view>

#include "HXProject.h"

class HXEditFilter;
class HXFilterRegistry;

// Names of filters and file types compare without regard to case.
bool SameProjectName(std::string_view a, std::string_view b);
// The filter's menu text without its "&" marks.
std::string ProjectFilterName(const HXEditFilter& filter);
// The edit filter of that name, compared without regard to case; null when none.
HXEditFilter* FindProjectFilter(HXFilterRegistry& registry, std::string_view name);
// The identity of the filter with these named options.
HXProjectFilter IdentifyProjectFilter(const HXEditFilter& filter, std::string options);
// Empty when the registry has the filter the project names; otherwise why not, after `entry`.
std::string MissingFilterText(HXFilterRegistry& registry, const HXProjectFilter& wanted,
                              const std::string& entry);
// The options with the files they name (file=, palette=) made absolute, so that the project
// finds them from wherever it is read.
std::string AbsoluteOptionPaths(std::string_view options);

// Gives a plug-in filter its named options: palette=FILE is the palette of a filter that
// reduces to 256 colours, the rest go to the plug-in. False with a message; `badOption` says
// whether the options themselves were wrong rather than a file they name.
bool ConfigurePluginFilter(HXEditFilter& filter, std::string_view options, std::string& error,
                           bool& badOption);

// The import filter choice (from 1, in the open dialog's order) whose extension this is; 0 for
// none given, -1 when no import filter has it.
int ImportFilterChoice(HXFilterRegistry& registry, std::string_view extension);
