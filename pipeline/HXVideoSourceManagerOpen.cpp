// Opening a file: an import source over the filter, as the new base of the movie.
#include "HXImportVideoSource.h"
#include "HXVideoSourceManager.h"

namespace {

// Files without a rate of their own (still images) play at 15.0 frames per second.
constexpr uint32_t kStillFrameDuration = 66666;

} // namespace

bool HXVideoSourceManager::OpenFile(std::unique_ptr<HXMovieReader> filter,
                                    std::string_view description, bool rendered) {
    if (!filter || !PrepareForChange(ChainGrowth::NewBase)) {
        return false;
    }
    auto source =
        std::make_unique<HXImportVideoSource>(this, NextId(), std::move(filter), rendered);
    if (!source->IsValid()) {
        return false;
    }
    const bool hasRate = source->GetMovieInfo()->frameDuration != MRP_NO_FRAME_RATE;
    int index = AddSource(std::move(source));
    if (index < 0) {
        return false;
    }
    if (!hasRate && !MakeFrameRateConversion(index, kStillFrameDuration, false)) {
        return false;
    }
    return AddActiveEntry(index, description, true, 0, -1, 0xFFFFFFFFu);
}
