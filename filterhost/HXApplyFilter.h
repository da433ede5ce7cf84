// Applying an edit filter to the movie or to a segment of it. Deciding comes first (the plan:
// what the movie must become before the filter can run), then asking, then the step itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "HXOutcome.h"

class HXEditFilter;
class HXVideoSourceManager;
struct HXServices;

// What a video filter needs before it can be applied to the current movie.
struct HXApplyFilterPlan {
    // The whole movie must be converted first, to convertTo bits (the filter's preferred
    // depth; 0 when it names none, and true colour is made).
    bool convert = false;
    int convertTo = 0;
    // The filter would run on part of a 256-colour movie, which it cannot.
    bool segmentOf256 = false;

    bool Silent() const { return !convert && !segmentOf256; }
};

// ranged: first..last is a segment rather than the whole movie. A sound filter, or a movie
// without video, needs nothing.
HXApplyFilterPlan PlanApplyFilter(const HXVideoSourceManager& manager, HXEditFilter& filter,
                                  bool ranged);

// The colour-depth check without questions, for enabling the filter's menu entry: false when
// the filter would need the movie converted first or would be applied to part of a 256
// colour movie.
bool CanApplyFilterSilently(const HXVideoSourceManager& manager, HXEditFilter& filter, bool ranged);

// Applies the filter (taking the clone) to first..last, or to the whole movie when
// first > last, asking through services.ui what the plan leaves open and taking depth
// conversions from services.registry.
//
// Whole movie:   current --filter--> new current (every frame, the filtered stream kind)
// Segment f..l:  new current = edit source over the filtered kind's stream
//                  [0, f-1]      from current
//                  [f, l]        from a process source over current's f..l (its frame 0 = f)
//                  [l+1, end]    from current
//                and every other stream whole from current.
// A depth conversion inserts a process source over the whole of current first.
HXOutcome ApplyFilter(HXVideoSourceManager& manager, const HXServices& services,
                      std::unique_ptr<HXEditFilter> filter, int32_t first, int32_t last);

// The name of a colour depth in the questions: "256", "32K", "64K", "16.8M"; empty otherwise.
std::string ColourDepthName(int bitCount);
