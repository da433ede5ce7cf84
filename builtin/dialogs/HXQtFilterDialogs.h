// The option dialogs of the built-in filters in Qt, chosen by the dialog name each filter
// passes with its settings block.
#pragma once

#include "HXFilterDialogs.h"

class HXSettings;
class HXUserInterface;

class HXQtFilterDialogs : public HXFilterDialogs {
public:
    // The dialogs report through ui and remember folders in store; both outlive this.
    HXQtFilterDialogs(HXUserInterface& ui, HXSettings& store) : m_ui(ui), m_store(store) {}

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

private:
    HXUserInterface& m_ui;
    HXSettings& m_store;
};
