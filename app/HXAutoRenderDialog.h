// "Frame Rate Low": playback fell below the warning limit. "&Render Now" ends it with 1118,
// "&Don't Render" with Cancel; both store the limit and whether to warn again.
#pragma once

#include "HXDialogBase.h"

class HXSettings;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class HXAutoRenderDialog : public HXDialogBase {
public:
    HXAutoRenderDialog(int measuredRate, HXSettings& settings, QWidget* parent);

    int Limit() const { return m_limit; }
    // The arrows step the remembered limit, not what was typed.
    void StepLimit(int step);
    // Escape and "&Don't Render" store the preferences too.
    void reject() override;

private:
    void Finish(int result);

    HXSettings& m_settings;
    int m_limit;
    QLineEdit* m_edit;
    QRadioButton* m_show;
};
