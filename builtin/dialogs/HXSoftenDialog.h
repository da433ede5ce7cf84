// "Soften", also captioned "Reduce Noise": the size of the square, 3 to 11.
#pragma once

#include "HXEffectDialog.h"

class HXSoftenDialog : public HXEffectDialog {
public:
    static constexpr int kMinimum = 3;
    static constexpr int kMaximum = 11;

    HXSoftenDialog(const QString& caption, int strength, QWidget* parent);
};
