// What applying an edit filter needs beyond the manager's own declarations: the registry the
// offered colour-depth conversions come from, and the silent form of the colour-depth check.
#pragma once

#include <memory>
#include <string>

class HXEditFilter;
class HXFilterRegistry;
class HXVideoSourceManager;

// The registry ApplyFilter takes its conversion filters from (not owned; null: none, so every
// conversion fails). The application sets it once the registry exists.
void SetApplyFilterRegistry(HXFilterRegistry* registry);

// The colour-depth check without questions, for enabling the filter's menu entry: false when
// the filter would need the movie converted first or would be applied to part of a 256
// colour movie.
bool CanApplyFilterSilently(const HXVideoSourceManager& manager, HXEditFilter& filter, bool ranged);

// The name of a colour depth in the questions: "256", "32K", "64K", "16.8M"; empty otherwise.
std::string ColourDepthName(int bitCount);
