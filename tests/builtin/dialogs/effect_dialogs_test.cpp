/*
 * Drives the effect dialogs through their real Qt controls and compares what the controls show
 * with what the dialog reports. A table of cases sends the dialogs through one shared check of
 * slider, spin box and text edit, which must agree whichever of them is changed. Separate tests
 * cover what single dialogs add: the labels of the sharpen slider, the noise channels and the
 * emboss light direction. The last test installs a help handler shared by the dialogs and has to
 * remove it again.
 */
#include "HXAddNoiseDialog.h"
#include "HXDialogIds.h"
#include "HXEmbossDialog.h"
#include "HXLightSourcePicture.h"
#include "HXSharpenDialog.h"
#include "HXSoftenDialog.h"
#include "HXSpinEdit.h"
#include "dialog_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {
using namespace HXDialogId;

class EffectDialogs : public ::testing::Test {
protected:
    // A QWidget cannot be built without a QApplication, so this has to come before any dialog.
    void SetUp() override { TestApplication(); }
};

// One row of the shared check. The make function hides the differing constructors behind a single
// argument, the starting value, so one loop can build every dialog.
struct EffectCase {
    const char* caption;
    int dialogId;
    int minimum;
    int maximum;
    int initial;
    std::function<std::unique_ptr<HXEffectDialog>(int)> make;
};

// Soften and Reduce Noise use the same class and dialog id and differ in their caption and
// starting value. The fixed extra arguments, channel 0 for noise and direction 1 for emboss, play
// no part in the shared check.
std::vector<EffectCase> EffectCases() {
    return {
        {"Sharpen / Blur", kSharpen, -100, 100, -40,
         [](int v) { return std::make_unique<HXSharpenDialog>(v, nullptr); }},
        {"Soften", kSoften, 3, 11, 5,
         [](int v) { return std::make_unique<HXSoftenDialog>("Soften", v, nullptr); }},
        {"Reduce Noise", kSoften, 3, 11, 9,
         [](int v) { return std::make_unique<HXSoftenDialog>("Reduce Noise", v, nullptr); }},
        {"Add Noise", kAddNoise, 0, 100, 20,
         [](int v) { return std::make_unique<HXAddNoiseDialog>(v, 0, nullptr); }},
        {"Emboss", kEmboss, 0, 100, 50,
         [](int v) { return std::make_unique<HXEmbossDialog>(1, v, nullptr); }},
    };
}

// Each control is changed in turn and the others are read back. Going to the maximum first and the
// minimum next makes every step a real change, since a control set to its present value would
// signal nothing.
TEST_F(EffectDialogs, SliderEditAndSpinShowOneValueInTheRange) {
    for (const EffectCase& c : EffectCases()) {
        SCOPED_TRACE(c.caption);
        auto dialog = c.make(c.initial);
        dialog->show();
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        EXPECT_EQ(dialog->DialogId(), c.dialogId);
        auto* slider = FindControl<QSlider>(*dialog, kEffectSlider);
        auto* spin = FindControl<HXSpinEdit>(*dialog, kEffectSpin);
        auto* edit = FindControl<QLineEdit>(*dialog, kEffectEdit);
        ASSERT_TRUE(slider && spin && edit);
        EXPECT_EQ(slider->minimum(), c.minimum);
        EXPECT_EQ(slider->maximum(), c.maximum);
        EXPECT_EQ(spin->minimum(), c.minimum);
        EXPECT_EQ(spin->maximum(), c.maximum);
        EXPECT_EQ(slider->value(), c.initial);
        EXPECT_EQ(edit->text(), QString::number(c.initial));
        EXPECT_NE(FindControl<QPushButton>(*dialog, kHelp), nullptr);

        slider->setValue(c.maximum);
        EXPECT_EQ(spin->value(), c.maximum);
        EXPECT_EQ(dialog->Value(), c.maximum);

        spin->setValue(c.minimum);
        EXPECT_EQ(slider->value(), c.minimum);
        EXPECT_EQ(dialog->Value(), c.minimum);

        // Text is taken while typing when it is a number inside the range.
        const int middle = (c.minimum + c.maximum) / 2 + 1;
        // Selecting the text first makes the typed digits replace it. The middle value is 1 for
        // the range -100 to 100, 8 for 3 to 11 and 51 for 0 to 100, so it differs from the minimum
        // that was set just before.
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(middle));
        EXPECT_EQ(dialog->Value(), middle);
        EXPECT_EQ(slider->value(), middle);
    }
}

TEST_F(EffectDialogs, TextOutsideTheRangeKeepsThePreviousValue) {
    HXSoftenDialog dialog("Soften", 5, nullptr);
    dialog.show();
    auto* edit = FindControl<QLineEdit>(dialog, kEffectEdit);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    // With the range 3 to 11, neither keystroke gives a usable number: 1 is too small and 12 is
    // too large. The value therefore stays at 5 throughout.
    QTest::keyClicks(edit, "12");
    // Makes the spin box settle the pending text at once, as it would on leaving the field, so the
    // check also covers that step.
    FindControl<HXSpinEdit>(dialog, kEffectSpin)->interpretText();
    EXPECT_EQ(dialog.Value(), 5);
    EXPECT_EQ(FindControl<QSlider>(dialog, kEffectSlider)->value(), 5);

    edit->selectAll();
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(dialog.Value(), 5);
}

TEST_F(EffectDialogs, SharpenNamesBothEnds) {
    HXSharpenDialog dialog(0, nullptr);
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains("Blur"));
    EXPECT_TRUE(texts.contains("Sharpen"));
}

TEST_F(EffectDialogs, AddNoiseChannelRadiosGiveTheirCodes) {
    HXAddNoiseDialog dialog(20, 2, nullptr);
    const char* texts[] = {"All", "&Red Only", "&Green Only", "&Blue Only"};
    EXPECT_EQ(dialog.Channel(), 2);
    for (int code = 0; code < 4; ++code) {
        // The radio ids follow one another from kChannelAll, so the distance from that id is the
        // channel code.
        auto* radio = FindControl<QRadioButton>(dialog, kChannelAll + code);
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->text(), texts[code]);
        radio->click();
        EXPECT_EQ(dialog.Channel(), code);
    }
    // A channel outside 0 to 3 falls back to 0, the button for all channels.
    EXPECT_EQ(HXAddNoiseDialog(20, 9, nullptr).Channel(), 0);
}

TEST_F(EffectDialogs, EmbossPictureChoosesByThirds) {
    HXEmbossDialog dialog(1, 50, nullptr);
    dialog.show();
    auto* picture = FindControl<HXLightSourcePicture>(dialog, kLightSource);
    ASSERT_NE(picture, nullptr);
    // At 90 by 90 pixels each third is 30 wide, so the coordinates 10, 45 and 80 fall in the
    // first, middle and last third. A click at (80, 10) is thus right and top, which is
    // north-east.
    picture->setFixedSize(90, 90);
    EXPECT_EQ(dialog.DirectionCode(), 1); // north-west by default
    // The picture numbers the directions differently from the dialog: north-west is 7 here but
    // code 1 above.
    EXPECT_EQ(picture->Direction(), 7);

    struct Click {
        int x, y, code;
        const char* radio;
    };
    // Codes: N 0, NW 1, W 2, SW 3, S 4, SE 5, E 6, NE 7.
    const Click clicks[] = {
        {45, 10, 0, "North"},      {80, 10, 7, "North-East"}, {80, 45, 6, "East"},
        {80, 80, 5, "South-East"}, {45, 80, 4, "South"},      {10, 80, 3, "South-West"},
        {10, 45, 2, "West"},       {10, 10, 1, "North-West"},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.radio);
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(click.x, click.y));
        EXPECT_EQ(dialog.DirectionCode(), click.code);
        // The radio ids follow the index order and not the codes, so a code must be converted
        // before it is added to kDirectionNorth.
        const int index = HXEmbossDialog::IndexOfCode(click.code);
        auto* radio = FindControl<QRadioButton>(dialog, kDirectionNorth + index);
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->text(), click.radio);
        EXPECT_TRUE(radio->isChecked());
        // The radio buttons still hold the choice, but they stay hidden even in a visible dialog;
        // the picture is what the user clicks.
        EXPECT_TRUE(radio->isHidden());
    }
    // The centre chooses nothing.
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(45, 45));
    // The last click in the loop chose north-west, so code 1 here means that the centre left it
    // alone.
    EXPECT_EQ(dialog.DirectionCode(), 1);

    EXPECT_EQ(HXEmbossDialog(6, 50, nullptr).DirectionCode(), 6);
    // An unknown code falls back to 1, north-west, while the valid code 6 above is kept.
    EXPECT_EQ(HXEmbossDialog(42, 50, nullptr).DirectionCode(), 1);
}

TEST_F(EffectDialogs, HelpOnF1AndOnTheHelpButton) {
    std::vector<int> asked;
    // The handler belongs to the class and not to one dialog, and it holds a reference to the
    // local list. It must be removed before the list goes out of scope.
    HXDialogBase::SetHelpHandler([&](int id) { asked.push_back(id); });
    {
        HXAddNoiseDialog dialog(20, 0, nullptr);
        dialog.show();
        QTest::keyClick(FindControl<QLineEdit>(dialog, kEffectEdit), Qt::Key_F1);
        QTest::keyClick(FindControl<QRadioButton>(dialog, kChannelAll), Qt::Key_F1);
        FindControl<QPushButton>(dialog, kHelp)->click();
        EXPECT_TRUE(dialog.isVisible());
    }
    HXDialogBase::SetHelpHandler(nullptr);
    // All three requests carry the dialog's id, whichever control had the key press.
    EXPECT_EQ(asked, (std::vector<int>{kAddNoise, kAddNoise, kAddNoise}));
}
} // namespace
