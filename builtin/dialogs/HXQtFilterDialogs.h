// The option dialogs of the built-in filters in Qt, chosen by the dialog name each filter
// passes with its settings block.
#pragma once

#include "HXFilterDialogs.h"

class HXQtFilterDialogs : public HXFilterDialogs {
public:
    // Names and the settings type each expects:
    //   "Sharpen / Blur"          HXSharpenSettings
    //   "Soften", "Reduce Noise"  HXStrengthSettings
    //   "Add Noise"               HXAddNoiseSettings
    //   "Emboss"                  HXEmbossSettings
    //   "Resize"                  HXResizeSettings
    //   "Volume"                  HXVolumeSettings
    //   "Overlay", "Underlay"     HXTransparentSettings
    // False for an unknown name, a null block, no running application, or Cancel.
    bool RunFilterOptions(std::string_view dialog, HXWindow parent, void* settings) override;
};
