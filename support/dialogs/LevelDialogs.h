// The Brightness, Contrast and Red/Green/Blue dialogs. Controls carry their ids as object
// names.
#pragma once

#include <array>

#include <QDialog>

#include "GeneralSpace/Dialogs.h"
#include "RangeControl.h"

namespace mrpdialogs {

class LevelDialog : public QDialog {
public:
    LevelDialog(GeneralSpace::LevelDialog kind, int level, RangeControl::Message message,
                QWidget* parent);
    int Level() const { return m_control->Value(); }

private:
    RangeControl* m_control;
};

class RgbDialog : public QDialog {
public:
    // Levels -1..1, shown as -100..100.
    RgbDialog(std::array<float, 3> levels, RangeControl::Message message, QWidget* parent);
    // The edits' integers x 0.01.
    std::array<float, 3> Levels() const;

private:
    std::array<RangeControl*, 3> m_controls{};
};

// level x 100, rounded half away from zero.
int Percent(float level);

} // namespace mrpdialogs
