// The built-in filters' ModifyOptions reaching the Qt dialogs through the seam.
#include "HXDialogIds.h"
#include "HXEffectFilters.h"
#include "HXMemorySettings.h"
#include "HXQtFilterDialogs.h"
#include "HXResizeEditFilter.h"
#include "HXSpinEdit.h"
#include "HXTransparentFilter.h"
#include "HXUserInterface.h"
#include "HXVolumeSoundFilter.h"
#include "dialog_test_support.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {
using namespace HXDialogId;

class FilterDialogSeam : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }

    HXScriptedUserInterface ui;
    HXMemorySettings settings;
    // Declared last because it is built from the two members above: members are constructed in
    // this order and destroyed in reverse.
    HXQtFilterDialogs dialogs{ui, settings};
};

TEST_F(FilterDialogSeam, VolumeTakesTheLevelOnlyOnOk) {
    HXVolumeSoundFilter filter;
    filter.SetDialogs(dialogs);
    filter.SetLevel(10);
    // The handler has to be set before ModifyOptions is called, because that call does not return
    // until the modal dialog is closed, and only the handler closes it.
    WhenModalShows([](QDialog& d) {
        FindControl<HXSpinEdit>(d, kVolumeSpin)->setValue(250);
        d.reject();
    });
    EXPECT_FALSE(filter.ModifyOptions(nullptr));
    // The dialog was changed to 250 and then rejected, so the filter must still hold 10.
    EXPECT_EQ(filter.GetLevel(), 10);

    int shown = 0;
    WhenModalShows([&](QDialog& d) {
        shown = FindControl<HXSpinEdit>(d, kVolumeSpin)->value();
        FindControl<HXSpinEdit>(d, kVolumeSpin)->setValue(250);
        d.accept();
    });
    EXPECT_TRUE(filter.ModifyOptions(nullptr));
    // The second dialog opens with 10 again, so the cancelled 250 was not kept anywhere on the
    // way.
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(filter.GetLevel(), 250);
}

TEST_F(FilterDialogSeam, SharpenAndResizeTakeTheirDialogsAnswers) {
    HXSharpenLeadEditFilter sharpen;
    sharpen.SetDialogs(dialogs);
    WhenModalShows([](QDialog& d) {
        FindControl<QSlider>(d, kEffectSlider)->setValue(-100);
        d.accept();
    });
    EXPECT_TRUE(sharpen.ModifyOptions(nullptr));
    EXPECT_EQ(sharpen.GetSettings().amount, -100);

    // An 8-bit movie of 64 by 48 pixels. The header supplies the size the dialog starts from, and
    // its bit depth is what makes the resample box unavailable.
    MRPBITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = 64;
    header.biHeight = 48;
    header.biPlanes = 1;
    header.biBitCount = 8;
    HXResizeEditFilter resize(header);
    resize.SetDialogs(dialogs);
    // Starts as true so that the false expected below can only come from the handler having looked
    // at the box.
    bool offered = true;
    WhenModalShows([&](QDialog& d) {
        offered = FindControl<QCheckBox>(d, kResample)->isEnabled();
        FindControl<HXSpinEdit>(d, kResizeWidth)->setValue(32);
        d.accept();
    });
    EXPECT_TRUE(resize.ModifyOptions(nullptr));
    EXPECT_FALSE(offered);
    EXPECT_EQ(resize.GetSettings().width, 32);
    // Only the width was changed, so the height keeps the 48 from the header: the two fields are
    // not tied to each other.
    EXPECT_EQ(resize.GetSettings().height, 48);
}

TEST_F(FilterDialogSeam, OverlayTakesTheColourAndKeepsThePath) {
    HXOverlayEditFilter overlay;
    overlay.SetDialogs(dialogs);
    HXTransparentSettings settings;
    settings.path = CorpusImage("pil_bmp-8_5x3_exact15.bmp");
    overlay.SetSettings(settings);
    WhenModalShows([](QDialog& d) {
        FindControl<HXSpinEdit>(d, kBlue)->setValue(200);
        d.accept();
    });
    EXPECT_TRUE(overlay.ModifyOptions(nullptr));
    // Blue sits in the third byte of the colour, and red and green stay 0, so 200 gives
    // 0x00C80000.
    EXPECT_EQ(overlay.GetSettings().colour, 200u << 16);
    EXPECT_EQ(overlay.GetSettings().path, settings.path);
}
// The glue picks the movie's format out of the block the filter hands over: an underlay of
// true-colour frames then offers colour mode only.
TEST_F(FilterDialogSeam, UnderlayDialogSeesTheFramesTheFilterWasGiven) {
    HXUnderlayEditFilter underlay;
    underlay.SetDialogs(dialogs);
    HXTransparentSettings settings;
    // This still has a palette of its own. If palette mode is refused all the same, the reason
    // must be the format of the frames.
    settings.path = CorpusImage("pil_bmp-8_5x3_exact15.bmp");
    // Asks for palette mode, so that the dialog has something to correct.
    settings.mode = 0;
    underlay.SetSettings(settings);
    MRPIMAGEDATAFORMAT format{};
    format.size = sizeof(format);
    format.header.biSize = sizeof(MRPBITMAPINFOHEADER);
    format.header.biWidth = 5;
    format.header.biHeight = 3;
    format.header.biPlanes = 1;
    format.header.biBitCount = 24;
    // This is how the filter learns the format of its frames, so it must come before
    // ModifyOptions. The 24 bits per pixel set above mean that there is no palette to choose from.
    ASSERT_TRUE(underlay.GetPreferredFormat(&format));

    bool paletteOffered = true;
    WhenModalShows([&](QDialog& d) {
        paletteOffered = FindControl<QRadioButton>(d, kPaletteMode)->isEnabled();
        d.accept();
    });
    EXPECT_TRUE(underlay.ModifyOptions(nullptr));
    EXPECT_FALSE(paletteOffered);
    // The mode changed from 0 to 1 without a click, because the dialog switched to colour mode and
    // OK stored that.
    EXPECT_EQ(underlay.GetSettings().mode, 1);
    // After the dialog has closed, the filter's settings hold no pointer to a format block, so
    // none can be left dangling there.
    EXPECT_EQ(underlay.GetSettings().input, nullptr);
}
} // namespace
