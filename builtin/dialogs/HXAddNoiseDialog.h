// "Add Noise": the strength, 0 to 100, and the channel (0 all, 1 red, 2 green, 3 blue).
#pragma once

#include "HXEffectDialog.h"

class QButtonGroup;

class HXAddNoiseDialog : public HXEffectDialog {
public:
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 100;

    HXAddNoiseDialog(int strength, int channel, QWidget* parent);

    int Channel() const;

private:
    QButtonGroup* m_channels;
};
