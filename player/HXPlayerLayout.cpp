/*
 * Scales the frame by the zoom mode, centres it in the client area and derives the scroll ranges
 * from the part that does not fit.
 */
#include "HXPlayerLayout.h"

#include <algorithm>

namespace {

// The picture is centred, but never pushed left of (or above) the window's edge.
int32_t Centre(int32_t client, int32_t picture) {
    // A picture of 320 in a client of 640 starts at 160; the other way round, -160 becomes 0.
    const int32_t start = client / 2 - picture / 2;
    return start < 1 ? 0 : start;
}

} // namespace

HXPlayerLayout LayOutPlayer(HXZoom zoom, int32_t movieWidth, int32_t movieHeight,
                            int32_t clientWidth, int32_t clientHeight, int32_t scrollX,
                            int32_t scrollY) {
    int32_t w = movieWidth;
    int32_t h = movieHeight;
    switch (zoom) {
    case HXZoom::StretchToFit:
        w = clientWidth;
        h = clientHeight;
        break;
    case HXZoom::HalfSize:
        w /= 2;
        h /= 2;
        break;
    case HXZoom::DoubleSize:
        w *= 2;
        h *= 2;
        break;
    case HXZoom::OriginalSize:
        break;
    }
    HXPlayerLayout layout;
    layout.video = {Centre(clientWidth, w), Centre(clientHeight, h), w, h};
    // A picture 640 wide in a client of 400 scrolls from 0 to 240.
    layout.maxScrollX = std::max(0, w - clientWidth);
    layout.maxScrollY = std::max(0, h - clientHeight);
    layout.scrollX = std::clamp(scrollX, 0, layout.maxScrollX);
    layout.scrollY = std::clamp(scrollY, 0, layout.maxScrollY);
    return layout;
}
