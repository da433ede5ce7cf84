// "Emboss": the depth, 0 to 100, and the light-source direction. Directions are chosen on
// the picture; the eight direction radios are hidden and only record the choice.
#pragma once

#include "HXEffectDialog.h"

class QButtonGroup;
class HXLightSourcePicture;

class HXEmbossDialog : public HXEffectDialog {
public:
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 100;

    // `directionCode` is the code the emboss kernel takes (0 north, 1 north-west, ...,
    // 7 north-east); an unknown code shows north-west.
    HXEmbossDialog(int directionCode, int depth, QWidget* parent);

    int DirectionCode() const;
    HXLightSourcePicture* Picture() const { return m_picture; }

    // Index (N, NE, E, SE, S, SW, W, NW) to direction code and back; -1 when unknown.
    static int CodeOfIndex(int index);
    static int IndexOfCode(int code);

private:
    void Choose(int index);

    HXLightSourcePicture* m_picture;
    QButtonGroup* m_directions;
};
