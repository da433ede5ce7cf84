// Building a movie from still-image files (the derived-source operation that needs the
// imaging library, so it lives with the built-in filters).
#include "HXBuildVideoSource.h"
#include "HXVideoSourceManager.h"

bool HXVideoSourceManager::BuildFromStills(std::span<const std::string> files, HXStillsPace pace,
                                           int& source, std::string_view description) {
    if (!PrepareForChange()) {
        return false;
    }
    auto build = std::make_unique<HXBuildVideoSource>(this, NextId(), files, pace);
    if (!build->IsValid()) {
        return false;
    }
    source = AddSource(std::move(build));
    return AddActiveEntry(source, description, true, 0, -1, 0xFFFFFFFFu);
}
