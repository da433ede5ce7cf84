/*
 * Tests the dialog that serves both overlay and underlay, and the palette grid that goes with it.
 * The dialog takes a copy of the settings, Prepare makes sure that a still image is loaded, and
 * the controls then edit the copy, which Settings returns. The palette comes from the still image
 * for an overlay and from the movie's frames for an underlay, and without one only colour mode is
 * left. File, colour and palette choosers are replaced by callbacks, so no outside dialog has to
 * be operated.
 */
#include "HXDialogIds.h"
#include "HXImageFile.h"
#include "HXMemorySettings.h"
#include "HXOverlayDialog.h"
#include "HXPackedBitmap.h"
#include "HXPaletteDialog.h"
#include "HXSpinEdit.h"
#include "HXUserInterface.h"
#include "dialog_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {
using namespace HXDialogId;

// Three stills for three outcomes: the first has a palette, the second is true colour and has
// none, and the third is refused as not valid.
const std::string kIndexed = CorpusImage("pil_bmp-8_5x3_exact15.bmp");
const std::string kTrueColour = CorpusImage("pil_bmp-24_3x2_exact.bmp");
const std::string kBroken = CorpusImage("broken_bmp-width0_3x2.bmp");

class OverlayDialog : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }

    // Collects the messages the dialog wants to show, so a test can count and read them without a
    // message box waiting for a click.
    HXScriptedUserInterface ui;
    HXMemorySettings store;
};

// Renders the widget and reads its middle pixel, so it tests what is really painted and not just
// the stored colour. The middle keeps clear of any frame at the edge.
QColor CentreColour(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(OverlayDialog, OpensWithTheSettingsAndTheStillImage) {
    HXTransparentSettings settings;
    // The lowest byte is red, then green, then blue: 0x00332211 means red 0x11, green 0x22 and
    // blue 0x33, as the spin boxes below must show.
    settings.colour = 0x00332211;
    settings.tolerance = 10;
    settings.path = kIndexed;
    HXOverlayDialog dialog(ui, store, true, settings, nullptr);
    int browsed = 0;
    // The comma expression counts the call and then returns false, as if the user had cancelled.
    // The count must stay 0, because a path that loads needs no browsing.
    dialog.SetFileBrowser([&](QWidget*, QString&, bool) { return ++browsed, false; });
    ASSERT_TRUE(dialog.Prepare());
    EXPECT_EQ(browsed, 0);
    EXPECT_EQ(dialog.windowTitle(), "Overlay");
    EXPECT_EQ(FindControl<QLineEdit>(dialog, kOverlayFile)->text(),
              QString::fromStdString(kIndexed));
    EXPECT_EQ(FindControl<HXSpinEdit>(dialog, kRed)->value(), 0x11);
    EXPECT_EQ(FindControl<HXSpinEdit>(dialog, kGreen)->value(), 0x22);
    EXPECT_EQ(FindControl<HXSpinEdit>(dialog, kBlue)->value(), 0x33);
    EXPECT_EQ(FindControl<HXSpinEdit>(dialog, kRed)->maximum(), 255);
    EXPECT_EQ(FindControl<HXOverlayDialog::StaticColourBox>(dialog, kColourBox)->Colour(),
              QColor(0x11, 0x22, 0x33));
    auto* tolerance = FindControl<QSlider>(dialog, kToleranceSlider);
    EXPECT_EQ(tolerance->minimum(), 0);
    EXPECT_EQ(tolerance->maximum(), 100);
    EXPECT_EQ(FindControl<HXSpinEdit>(dialog, kToleranceSpin)->maximum(), 100);
    EXPECT_EQ(FindControl<QLineEdit>(dialog, kToleranceEdit)->text(), "10%");
    EXPECT_TRUE(FindControl<QRadioButton>(dialog, kColourMode)->isChecked());
    EXPECT_TRUE(FindControl<QRadioButton>(dialog, kPaletteMode)->isEnabled());
    // The settings start in colour mode, so the index field is disabled, while the button for
    // palette mode is available because the still has a palette.
    EXPECT_FALSE(FindControl<HXSpinEdit>(dialog, kPaletteIndex)->isEnabled());
    EXPECT_EQ(FindControl<HXSpinEdit>(dialog, kPaletteIndex)->maximum(), 255);
    for (int id : {kOverlayBrowse, kChooseColour, kPaletteButton, kOk, kCancel}) {
        EXPECT_NE(FindControl<QPushButton>(dialog, id), nullptr) << id;
    }
    // Unlike the effect dialogs, this one has no Help button.
    EXPECT_EQ(FindControl<QPushButton>(dialog, kHelp), nullptr);
}

TEST_F(OverlayDialog, AltLettersFocusTheColourAndFileEdits) {
    HXTransparentSettings settings;
    settings.path = kIndexed;
    // Gives the three fields the different texts 1, 2 and 3, so the selected text tells which
    // field the key reached.
    settings.colour = 0x00030201;
    HXOverlayDialog dialog(ui, store, true, settings, nullptr);
    ASSERT_TRUE(dialog.Prepare());
    dialog.show();
    dialog.activateWindow();
    // A widget has keyboard focus only in the active window, so the checks below would fail if the
    // keys were sent too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    struct Key {
        Qt::Key key;
        int id;
        const char* text;
    };
    for (const Key& key :
         {Key{Qt::Key_R, kRed, "1"}, Key{Qt::Key_G, kGreen, "2"}, Key{Qt::Key_B, kBlue, "3"}}) {
        QTest::keyClick(&dialog, key.key, Qt::AltModifier);
        auto* spin = FindControl<HXSpinEdit>(dialog, key.id);
        EXPECT_TRUE(spin->hasFocus()) << key.text;
        // The shortcut also selects the whole text, so typing replaces the old number.
        EXPECT_EQ(spin->Edit()->selectedText(), key.text);
    }
    QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
    auto* file = FindControl<QLineEdit>(dialog, kOverlayFile);
    EXPECT_TRUE(file->hasFocus());
    EXPECT_EQ(file->selectedText(), QString::fromStdString(kIndexed));
}

TEST_F(OverlayDialog, ControlsEditTheCopyOfTheSettings) {
    HXTransparentSettings settings;
    settings.path = kIndexed;
    HXOverlayDialog dialog(ui, store, true, settings, nullptr);
    ASSERT_TRUE(dialog.Prepare());
    dialog.show();

    FindControl<HXSpinEdit>(dialog, kRed)->setValue(10);
    FindControl<HXSpinEdit>(dialog, kGreen)->setValue(20);
    FindControl<HXSpinEdit>(dialog, kBlue)->setValue(30);
    // The three fields are packed with red lowest: 10, 20 and 30 give 0x001E140A.
    EXPECT_EQ(dialog.Settings().colour, 10u | 20u << 8 | 30u << 16);
    auto* box = FindControl<HXOverlayDialog::StaticColourBox>(dialog, kColourBox);
    EXPECT_EQ(CentreColour(*box), QColor(10, 20, 30));

    FindControl<QSlider>(dialog, kToleranceSlider)->setValue(40);
    EXPECT_EQ(dialog.Settings().tolerance, 40);
    EXPECT_EQ(FindControl<QLineEdit>(dialog, kToleranceEdit)->text(), "40%");
    // One step on the spin box takes the tolerance from 40 to 41, and the slider must follow. The
    // slider was moved first, so both directions are covered.
    FindControl<HXSpinEdit>(dialog, kToleranceSpin)->stepBy(1);
    EXPECT_EQ(dialog.Settings().tolerance, 41);
    EXPECT_EQ(FindControl<QSlider>(dialog, kToleranceSlider)->value(), 41);

    // Palette-index mode: the colour group greys out, the index group comes alive.
    FindControl<QRadioButton>(dialog, kPaletteMode)->click();
    EXPECT_EQ(dialog.Settings().mode, 0);
    EXPECT_FALSE(FindControl<HXSpinEdit>(dialog, kRed)->isEnabled());
    EXPECT_FALSE(FindControl<QSlider>(dialog, kToleranceSlider)->isEnabled());
    // In palette mode the box is painted in a neutral grey instead of the chosen colour.
    EXPECT_EQ(CentreColour(*box), QColor(192, 192, 192));
    EXPECT_TRUE(FindControl<HXSpinEdit>(dialog, kPaletteIndex)->isEnabled());

    // Loads the same file apart from the dialog, so the expected colour comes from the image and
    // not from the dialog under test.
    const auto image = HXLoadImageFile(kIndexed);
    ASSERT_NE(image, nullptr);
    FindControl<HXSpinEdit>(dialog, kPaletteIndex)->setValue(3);
    EXPECT_EQ(dialog.Settings().paletteIndex, 3);
    const MRPRGBQUAD entry = image->GetColours()[3];
    EXPECT_EQ(FindControl<HXOverlayDialog::StaticColourBox>(dialog, kIndexColourBox)->Colour(),
              QColor(entry.rgbRed, entry.rgbGreen, entry.rgbBlue));

    FindControl<QRadioButton>(dialog, kColourMode)->click();
    EXPECT_EQ(dialog.Settings().mode, 1);
    EXPECT_TRUE(FindControl<HXSpinEdit>(dialog, kRed)->isEnabled());
}

TEST_F(OverlayDialog, ChooseAndPaletteTakeTheOutsideDialogsAnswers) {
    HXTransparentSettings settings;
    settings.path = kIndexed;
    settings.mode = 0;
    HXOverlayDialog dialog(ui, store, true, settings, nullptr);
    // Both choosers write their answer through the reference and return true for an accepted
    // choice.
    dialog.SetColourChooser([](QWidget*, uint32_t& colour) {
        colour = 0x00FF8040;
        return true;
    });
    std::size_t offered = 0;
    dialog.SetPaletteChooser([&](QWidget*, std::span<const MRPRGBQUAD> colours, int& index) {
        offered = colours.size();
        index = 7;
        return true;
    });
    ASSERT_TRUE(dialog.Prepare());
    dialog.ChooseColour();
    EXPECT_EQ(dialog.Settings().colour, 0x00FF8040u);
    // 0x00FF8040 splits into red 0x40, green 0x80 and blue 0xFF, so a swap of red and blue would
    // show here.
    EXPECT_EQ(FindControl<HXSpinEdit>(dialog, kRed)->value(), 0x40);
    EXPECT_EQ(FindControl<HXSpinEdit>(dialog, kBlue)->value(), 0xFF);
    FindControl<QPushButton>(dialog, kPaletteButton)->click();
    EXPECT_EQ(dialog.Settings().paletteIndex, 7);
    EXPECT_EQ(FindControl<HXSpinEdit>(dialog, kPaletteIndex)->value(), 7);
    // The chooser must be offered as many colours as the still image really has, not a fixed 256.
    EXPECT_EQ(offered, HXLoadImageFile(kIndexed)->GetColourCount());
}

TEST_F(OverlayDialog, TrueColourStillImageLeavesOnlyColourMode) {
    HXTransparentSettings settings;
    settings.path = kTrueColour;
    // Palette mode is asked for although the still has no palette. Prepare has to change the mode
    // itself, since no control is touched before the checks.
    settings.mode = 0;
    HXOverlayDialog dialog(ui, store, true, settings, nullptr);
    ASSERT_TRUE(dialog.Prepare());
    EXPECT_FALSE(FindControl<QRadioButton>(dialog, kPaletteMode)->isEnabled());
    EXPECT_TRUE(FindControl<QRadioButton>(dialog, kColourMode)->isChecked());
    EXPECT_EQ(dialog.Settings().mode, 1);
}

TEST_F(OverlayDialog, UnderlayOfTrueColourFramesLeavesOnlyColourMode) {
    MRPIMAGEDATAFORMAT input{};
    input.size = sizeof(input);
    // For an underlay the depth of the movie's frames decides. The still chosen below does have a
    // palette, but that does not help here.
    input.header.biBitCount = 24;
    HXTransparentSettings settings;
    settings.path = kIndexed;
    settings.mode = 0;
    settings.input = &input;
    HXOverlayDialog dialog(ui, store, false, settings, nullptr);
    ASSERT_TRUE(dialog.Prepare());
    EXPECT_EQ(dialog.windowTitle(), "Underlay");
    EXPECT_FALSE(FindControl<QRadioButton>(dialog, kPaletteMode)->isEnabled());
    EXPECT_EQ(dialog.Settings().mode, 1);
}

TEST_F(OverlayDialog, UnderlayPicksFromTheMoviesPalette) {
    MRPIMAGEDATAFORMAT input{};
    // The settings hold a plain pointer to this block, so it is declared before the dialog and
    // outlives it.
    input.size = sizeof(input);
    input.header.biBitCount = 8;
    // Only 16 of the possible 256 entries are in use, and the chooser must be offered just those.
    input.header.biClrUsed = 16;
    // The members of the entry run blue, green, red, so 1, 2, 3 appears as QColor(3, 2, 1) in the
    // index box.
    input.colours[5] = MRPRGBQUAD{1, 2, 3, 0};
    HXTransparentSettings settings;
    // The reverse of the test before: the still has no palette, yet palette mode stays available
    // because the movie has one.
    settings.path = kTrueColour;
    settings.mode = 0;
    settings.paletteIndex = 5;
    settings.input = &input;
    HXOverlayDialog dialog(ui, store, false, settings, nullptr);
    std::size_t offered = 0;
    dialog.SetPaletteChooser([&](QWidget*, std::span<const MRPRGBQUAD> colours, int&) {
        offered = colours.size();
        // Returning false stands for a cancelled choice, after which index 5 must remain.
        return false;
    });
    ASSERT_TRUE(dialog.Prepare());
    EXPECT_TRUE(FindControl<QRadioButton>(dialog, kPaletteMode)->isChecked());
    EXPECT_EQ(FindControl<HXOverlayDialog::StaticColourBox>(dialog, kIndexColourBox)->Colour(),
              QColor(3, 2, 1));
    dialog.ChoosePaletteIndex();
    EXPECT_EQ(offered, 16u);
    EXPECT_EQ(dialog.Settings().paletteIndex, 5);
}

TEST_F(OverlayDialog, WithoutAGoodFileTheBrowserOpensAtOnce) {
    HXTransparentSettings settings;
    settings.path = kBroken;
    HXOverlayDialog dialog(ui, store, true, settings, nullptr);
    // The first answer is broken too, so Prepare has to ask a second time before it gets a usable
    // image.
    std::vector<std::string> answers{kBroken, kIndexed};
    std::size_t asked = 0;
    dialog.SetFileBrowser([&](QWidget*, QString& path, bool overlay) {
        EXPECT_TRUE(overlay);
        // Once the answers are used up the browser counts as cancelled, so repeated asking comes
        // to an end.
        if (asked == answers.size()) {
            return false;
        }
        path = QString::fromStdString(answers[asked++]);
        return true;
    });
    ASSERT_TRUE(dialog.Prepare());
    EXPECT_EQ(asked, 2u);
    // Two broken paths were met, the one in the settings and the first answer, but only one
    // message is shown.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Not a valid file!");
    EXPECT_EQ(dialog.Settings().path, kIndexed);

    // A bad choice from "Browse" keeps the image and the path.
    answers.push_back(kBroken);
    // The list now has a third answer, the broken file, which this click receives. It adds a
    // second message, and the image loaded earlier stays in use.
    FindControl<QPushButton>(dialog, kOverlayBrowse)->click();
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(dialog.Settings().path, kIndexed);
    EXPECT_TRUE(dialog.HasImage());
}

TEST_F(OverlayDialog, CancellingTheFirstBrowseCancelsTheDialog) {
    HXOverlayDialog dialog(ui, store, false, HXTransparentSettings{}, nullptr);
    // Starts as true so that the false expected below proves that the browser was called, and
    // called for an underlay.
    bool sawOverlay = true;
    dialog.SetFileBrowser([&](QWidget*, QString&, bool overlay) {
        sawOverlay = overlay;
        return false;
    });
    // With no path in the settings, exec goes to the file browser without a call to Prepare here.
    // The refusal ends it as Rejected, so no handler is needed to close a window.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(sawOverlay);
    EXPECT_FALSE(dialog.HasImage());
}

TEST_F(OverlayDialog, PaletteGridSelectsTheClickedCell) {
    // Twenty colours fill only part of the grid of 256 cells. Entries that are not set below are
    // zero, which is black.
    std::vector<MRPRGBQUAD> colours(20);
    colours[3] = MRPRGBQUAD{30, 20, 10, 0};
    colours[17] = MRPRGBQUAD{7, 8, 9, 0};
    HXPaletteDialog dialog(colours, 3, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Palette");
    auto* label = FindControl<QLabel>(dialog, kPaletteLabel);
    ASSERT_NE(label, nullptr);
    // The entry is stored as blue 30, green 20, red 10, and the label lists red first.
    EXPECT_EQ(label->text(), "Palette Index: 3\t\tR: 10, G: 20, B: 30");

    auto* grid = FindControl<QWidget>(dialog, kPaletteGrid);
    ASSERT_NE(grid, nullptr);
    // Gives each of the 16 by 16 cells 20 by 14 pixels and leaves a border of 2 on every side, 324
    // by 228 in all. The click at (32, 23) then falls in column 30 / 20 = 1 and row 21 / 14 = 1,
    // which is entry 16 + 1 = 17.
    grid->setFixedSize(16 * 20 + 4, 16 * 14 + 4);
    // Entry 17 is column 1, row 1.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(2 + 20 + 10, 2 + 14 + 7));
    EXPECT_EQ(dialog.SelectedIndex(), 17);
    EXPECT_EQ(label->text(), "Palette Index: 17\t\tR: 9, G: 8, B: 7");
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(2 + 15 * 20 + 5, 2 + 15 * 14 + 5));
    // The last cell lies beyond the 20 colours given. It can be selected all the same, and its
    // colour is reported as zeros.
    EXPECT_EQ(dialog.SelectedIndex(), 255);
    EXPECT_EQ(label->text(), "Palette Index: 255\t\tR: 0, G: 0, B: 0");
}
} // namespace
