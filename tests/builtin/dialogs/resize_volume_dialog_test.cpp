/*
 * Drives the resize and volume dialogs through their child controls and compares what the controls
 * and the dialog objects then report. The tests build a dialog, look its controls up by id and
 * read or change them as a user would. The resize dialog hands over a new size only through a
 * successful accept(), whereas the volume dialog's level follows the slider and the edit at once.
 * The scripted user interface in the fixture counts the beep of a refused entry.
 */
#include "HXDialogIds.h"
#include "HXResizeDialog.h"
#include "HXSpinEdit.h"
#include "HXUserInterface.h"
#include "HXVolumeDialog.h"
#include "dialog_test_support.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using namespace HXDialogId;

class ResizeVolumeDialogs : public ::testing::Test {
protected:
    // Runs before the test body and so before any dialog is built; Qt needs its application object
    // to exist before the first widget.
    void SetUp() override { TestApplication(); }

    // The framework makes a new fixture for each test, so the beep count covers one test only.
    HXScriptedUserInterface ui;
};

TEST_F(ResizeVolumeDialogs, ResizeShowsTheSizeAndStoresItOnOk) {
    HXResizeDialog dialog(ui, 320, 240, 1, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Resize");
    auto* width = FindControl<HXSpinEdit>(dialog, kResizeWidth);
    auto* height = FindControl<HXSpinEdit>(dialog, kResizeHeight);
    auto* resample = FindControl<QCheckBox>(dialog, kResample);
    ASSERT_TRUE(width && height && resample);
    EXPECT_EQ(width->minimum(), 0);
    EXPECT_EQ(width->maximum(), 32767);
    EXPECT_EQ(height->maximum(), 32767);
    EXPECT_EQ(width->value(), 320);
    EXPECT_EQ(height->value(), 240);
    EXPECT_EQ(resample->text(), "&Resample");
    EXPECT_TRUE(resample->isEnabled());
    EXPECT_TRUE(resample->isChecked());
    EXPECT_NE(FindControl<QPushButton>(dialog, kHelp), nullptr);

    width->setValue(160);
    height->setValue(120);
    resample->setChecked(false);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Width(), 160);
    EXPECT_EQ(dialog.Height(), 120);
    EXPECT_EQ(dialog.Resample(), 0);
}

TEST_F(ResizeVolumeDialogs, ResampleNotOfferedReadsAsCleared) {
    // The third argument has three cases: 1 ticks the box, 0 clears it, and -1 also disables it.
    HXResizeDialog dialog(ui, 64, 48, -1, nullptr);
    auto* resample = FindControl<QCheckBox>(dialog, kResample);
    EXPECT_FALSE(resample->isEnabled());
    EXPECT_FALSE(resample->isChecked());
    dialog.accept();
    EXPECT_EQ(dialog.Resample(), 0);

    HXResizeDialog nearest(ui, 64, 48, 0, nullptr);
    EXPECT_FALSE(FindControl<QCheckBox>(nearest, kResample)->isChecked());
}

TEST_F(ResizeVolumeDialogs, ResizeRefusesAnEmptyFrame) {
    HXResizeDialog dialog(ui, 320, 240, 1, nullptr);
    dialog.show();
    // The spin box itself accepts 0, since its minimum is 0, so the refusal has to come from
    // accept().
    FindControl<HXSpinEdit>(dialog, kResizeHeight)->setValue(0);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // A refused accept() stores nothing: the height is still the 240 passed in, not the 0 in the
    // control.
    EXPECT_EQ(dialog.Height(), 240);
    EXPECT_EQ(ui.beeps, 1);
}

TEST_F(ResizeVolumeDialogs, VolumeSliderReachesOneHundredEditTenThousand) {
    HXVolumeDialog dialog(-25, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Volume");
    auto* slider = FindControl<QSlider>(dialog, kVolumeSlider);
    auto* spin = FindControl<HXSpinEdit>(dialog, kVolumeSpin);
    auto* edit = FindControl<QLineEdit>(dialog, kVolumeEdit);
    ASSERT_TRUE(slider && spin && edit);
    EXPECT_EQ(slider->minimum(), -100);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(spin->minimum(), -100);
    EXPECT_EQ(spin->maximum(), 10000);
    EXPECT_EQ(slider->value(), -25);
    EXPECT_EQ(edit->text(), "-25");

    slider->setValue(-50);
    EXPECT_EQ(dialog.Level(), -50);
    EXPECT_EQ(edit->text(), "-50");

    // Beyond the slider's end the slider rests there and the level stays what was typed.
    edit->selectAll();
    // The old text is selected first, so the digits replace "-50" instead of being added to it.
    QTest::keyClicks(edit, "500");
    EXPECT_EQ(dialog.Level(), 500);
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(spin->value(), 500);
}

TEST_F(ResizeVolumeDialogs, VolumeOpensAboveTheSliderRange) {
    HXVolumeDialog dialog(300, nullptr);
    EXPECT_EQ(dialog.Level(), 300);
    // The slider is held at its maximum of 100, and that must not write back into the level, which
    // stays 300.
    EXPECT_EQ(FindControl<QSlider>(dialog, kVolumeSlider)->value(), 100);
    EXPECT_EQ(FindControl<QLineEdit>(dialog, kVolumeEdit)->text(), "300");
}
} // namespace

namespace {
TEST_F(ResizeVolumeDialogs, AltLettersFocusTheEditsWithTheirTextSelected) {
    HXResizeDialog dialog(ui, 320, 240, 1, nullptr);
    dialog.show();
    dialog.activateWindow();
    // Qt gives a widget keyboard focus only in an active window, so the focus checks must wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* width = FindControl<HXSpinEdit>(dialog, kResizeWidth);
    auto* height = FindControl<HXSpinEdit>(dialog, kResizeHeight);
    EXPECT_TRUE(width->hasFocus());
    EXPECT_EQ(width->Edit()->selectedText(), "320");

    // The key goes to the dialog, not to an edit, so it is the shortcut that has to move the
    // focus.
    QTest::keyClick(&dialog, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(height->hasFocus());
    EXPECT_EQ(height->Edit()->selectedText(), "240");
    QTest::keyClick(&dialog, Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(width->hasFocus());
    EXPECT_EQ(width->Edit()->selectedText(), "320");
}
} // namespace
