/*
 * Has the manager prepare for a new base, builds a source from the stills and, only if that source
 * is valid, hands it over and makes it the active entry.
 */
#include "HXBuildFromStills.h"

#include "HXVideoSourceManager.h"

bool BuildFromStills(HXVideoSourceManager& manager, std::span<const std::string> files,
                     HXStillsPace pace, int& source, std::string_view description,
                     HXStillReader reader) {
    if (!manager.PrepareForChange(HXVideoSourceManager::ChainGrowth::NewBase)) {
        return false;
    }
    auto build = std::make_unique<HXBuildVideoSource>(&manager, manager.NextId(), files, pace,
                                                      std::move(reader));
    if (!build->IsValid()) {
        return false;
    }
    // Set before the entry is added, so it holds the index even when AddActiveEntry returns false.
    source = manager.AddSource(std::move(build));
    return manager.AddActiveEntry(source, description, true, 0, -1, 0xFFFFFFFFu);
}
