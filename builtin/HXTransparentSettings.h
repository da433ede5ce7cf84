// What overlay and underlay are set to: the block the transparent filters keep and the one
// their options dialog edits.
#pragma once

#include <cstdint>
#include <string>

#include "mrpplugin.h"

struct HXTransparentSettings {
    int32_t mode = 1;         // 0 palette index, 1 colour
    int32_t paletteIndex = 0; // 0 to 255
    uint32_t colour = 0;      // red in the low byte, then green, then blue
    int32_t tolerance = 0;    // percent, 0 to 100
    std::string path;         // the still image
    // Set only in the block the options dialog is given: the movie's frame format, which
    // underlay needs to know whether its frames have a palette (its frames are the top
    // layer); null when not known. Never kept with the settings, never changed by the dialog.
    const MRPIMAGEDATAFORMAT* input = nullptr;
};
