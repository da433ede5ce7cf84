// "Sharpen / Blur": one amount from -100 (strongest blur) to 100 (strongest sharpening).
#pragma once

#include "HXEffectDialog.h"

class HXSharpenDialog : public HXEffectDialog {
public:
    static constexpr int kMinimum = -100;
    static constexpr int kMaximum = 100;

    HXSharpenDialog(int amount, QWidget* parent);
};
