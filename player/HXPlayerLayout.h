// Where the picture lies in the player's window for each zoom mode, and how far it scrolls.
#pragma once

#include <cstdint>

#include "HXPackedBitmap.h"

enum class HXZoom { StretchToFit = 0, HalfSize = 1, OriginalSize = 2, DoubleSize = 3 };

struct HXPlayerLayout {
    HXRect video;        // the picture's place in the client area, before scrolling
    int32_t scrollX = 0; // scroll positions, kept within their ranges
    int32_t scrollY = 0;
    int32_t maxScrollX = 0; // 0: that scroll bar is disabled
    int32_t maxScrollY = 0;
};

// movie: the frame's width and height; client: the window's client size.
HXPlayerLayout LayOutPlayer(HXZoom zoom, int32_t movieWidth, int32_t movieHeight,
                            int32_t clientWidth, int32_t clientHeight, int32_t scrollX,
                            int32_t scrollY);
