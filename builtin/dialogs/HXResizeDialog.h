// "Resize": the target size of the resize filter and whether it resamples.
#pragma once

#include "HXDialogBase.h"

class QCheckBox;
class HXSpinEdit;
class HXUserInterface;

class HXResizeDialog : public HXDialogBase {
public:
    static constexpr int kMaximumSize = 32767;

    // `resample` is 1 or 0, or -1 when resampling is not offered; ui beeps at a zero size.
    HXResizeDialog(HXUserInterface& ui, int width, int height, int resample, QWidget* parent);

    // Valid after OK.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Resample() const { return m_resample; }

    void accept() override;

private:
    HXUserInterface& m_ui;
    HXSpinEdit* m_widthEdit;
    HXSpinEdit* m_heightEdit;
    QCheckBox* m_resampleBox;
    int m_width;
    int m_height;
    int m_resample;
};
