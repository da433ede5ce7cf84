// The settings the overlay and underlay dialog edits, in the order of the transparent
// filters' own settings.
#pragma once

#include "mrpplugin.h"

#include <cstdint>
#include <string>

struct HXOverlayDialogSettings {
    int32_t mode = 1;         // 0 palette index, 1 colour
    int32_t paletteIndex = 0; // 0 to 255
    uint32_t colour = 0;      // red in the low byte, then green, then blue
    int32_t tolerance = 0;    // percent, 0 to 100
    std::string path;         // the still image
    // The movie's frame format, which underlay needs (its frames are the top layer); may be
    // null. Never changed by the dialog.
    const MRPIMAGEDATAFORMAT* input = nullptr;
};
