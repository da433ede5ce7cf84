/*
 * Calls the dialog launcher by name with a bare settings block, without a filter in between, and
 * checks that the block changes on OK and stays as it was on Cancel. For each dialog a handler is
 * set first; it works the controls once the modal dialog is up and then closes it, which lets the
 * launcher return. Effects, resize and volume share one helper that does both rounds, while
 * overlay and underlay are written out separately. The last test covers calls that must fail
 * without opening a window.
 */
#include "HXQtFilterDialogs.h"

#include "HXAddNoiseDialog.h"
#include "HXDialogIds.h"
#include "HXEffectFilters.h"
#include "HXMemorySettings.h"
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

#include <cstring>
#include <functional>

namespace {
using namespace HXDialogId;

class QtFilterDialogs : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }

    // Runs the named dialog twice on copies of `settings`: once changed and cancelled, once
    // changed and accepted. Returns the accepted copy.
    template <typename Settings>
    Settings RunBoth(std::string_view name, const Settings& settings,
                     std::function<void(QDialog&)> change, QString* caption = nullptr) {
        Settings cancelled = settings;
        WhenModalShows([&](QDialog& dialog) {
            change(dialog);
            dialog.reject();
        });
        EXPECT_FALSE(dialogs.RunFilterOptions(name, nullptr, &cancelled));
        // Comparing the raw bytes catches a change in any field without naming it. It suits only
        // plain settings made of numbers; the transparent settings contain a path string, so their
        // test compares the fields one by one.
        EXPECT_EQ(std::memcmp(&cancelled, &settings, sizeof(Settings)), 0) << name;

        Settings accepted = settings;
        WhenModalShows([&](QDialog& dialog) {
            if (caption != nullptr) {
                *caption = dialog.windowTitle();
            }
            // The same change is made as in the cancelled round, so the button that closes the
            // dialog is the only thing that can make the results differ.
            change(dialog);
            dialog.accept();
        });
        EXPECT_TRUE(dialogs.RunFilterOptions(name, nullptr, &accepted));
        return accepted;
    }

    HXScriptedUserInterface ui;
    HXMemorySettings settings;
    // Takes references to the two members above, so it has to be declared after them.
    HXQtFilterDialogs dialogs{ui, settings};
};

// The effect dialogs share one slider id, so this helper works for each of them.
void Slide(QDialog& dialog, int value) {
    FindControl<QSlider>(dialog, kEffectSlider)->setValue(value);
}

TEST_F(QtFilterDialogs, EffectsKeepTheirChangesOnlyOnOk) {
    // The dialog name decides how the settings pointer is read, so each name must be paired with
    // its own settings type.
    const auto sharpen = RunBoth(HXSharpenLeadEditFilter::kDialog, HXSharpenSettings{},
                                 [](QDialog& d) { Slide(d, -100); });
    EXPECT_EQ(sharpen.amount, -100);

    QString caption;
    const auto soften = RunBoth(
        HXSquareLeadEditFilter::kDialog, HXStrengthSettings{}, [](QDialog& d) { Slide(d, 11); },
        &caption);
    EXPECT_EQ(soften.strength, 11);
    EXPECT_EQ(caption, "Soften");
    // Takes the same settings type as Soften but has another name. The caption shows that the name
    // led to the right variant.
    const auto reduce = RunBoth(
        HXReduceNoiseLeadEditFilter::kDialog, HXStrengthSettings{}, [](QDialog& d) { Slide(d, 7); },
        &caption);
    EXPECT_EQ(reduce.strength, 7);
    EXPECT_EQ(caption, "Reduce Noise");

    const auto noise =
        RunBoth(HXAddNoiseLeadEditFilter::kDialog, HXAddNoiseSettings{}, [](QDialog& d) {
            Slide(d, 64);
            FindControl<QRadioButton>(d, kChannelAll + 3)->click();
        });
    EXPECT_EQ(noise.strength, 64);
    EXPECT_EQ(noise.channel, 3);

    const auto emboss =
        RunBoth(HXEmbossLeadEditFilter::kDialog, HXEmbossSettings{}, [](QDialog& d) {
            // Depth 0 is the lower end of the slider, so a zero must be stored like any other
            // value.
            Slide(d, 0);
            // South, code 4.
            FindControl<QRadioButton>(d, kDirectionNorth + 4)->click();
        });
    EXPECT_EQ(emboss.depth, 0);
    EXPECT_EQ(emboss.direction, 4);
}

TEST_F(QtFilterDialogs, ResizeAndVolumeKeepTheirChangesOnlyOnOk) {
    const auto resize = RunBoth(HXResizeEditFilter::kDialog, HXResizeSettings{}, [](QDialog& d) {
        FindControl<HXSpinEdit>(d, kResizeWidth)->setValue(160);
        FindControl<HXSpinEdit>(d, kResizeHeight)->setValue(120);
        FindControl<QCheckBox>(d, kResample)->setChecked(false);
    });
    EXPECT_EQ(resize.width, 160);
    EXPECT_EQ(resize.height, 120);
    // The check box ends up as a number in the settings, with 0 for unchecked.
    EXPECT_EQ(resize.resample, 0);

    const auto volume = RunBoth(HXVolumeSoundFilter::kDialog, HXVolumeSettings{}, [](QDialog& d) {
        FindControl<HXSpinEdit>(d, kVolumeSpin)->setValue(500);
    });
    EXPECT_EQ(volume.level, 500);
}

TEST_F(QtFilterDialogs, OverlayKeepsItsChangesOnlyOnOk) {
    HXTransparentSettings settings;
    // A still that loads is needed even for the cancelled round, because otherwise the dialog
    // would begin by asking for a file.
    settings.path = CorpusImage("pil_bmp-8_5x3_exact15.bmp");
    auto change = [](QDialog& d) {
        FindControl<HXSpinEdit>(d, kGreen)->setValue(255);
        FindControl<QSlider>(d, kToleranceSlider)->setValue(10);
    };

    HXTransparentSettings cancelled = settings;
    WhenModalShows([&](QDialog& d) {
        change(d);
        d.reject();
    });
    // The cancelled round uses the name shared with the overlay and the accepted round the
    // underlay's name, so both names are exercised.
    EXPECT_FALSE(dialogs.RunFilterOptions(HXTransparentFilter::kDialog, nullptr, &cancelled));
    // These are the default values, so neither the green of 255 nor the tolerance of 10 got
    // through.
    EXPECT_EQ(cancelled.colour, 0u);
    EXPECT_EQ(cancelled.tolerance, 0);

    QString caption;
    WhenModalShows([&](QDialog& d) {
        caption = d.windowTitle();
        change(d);
        d.accept();
    });
    EXPECT_TRUE(dialogs.RunFilterOptions(HXUnderlayEditFilter::kDialog, nullptr, &settings));
    EXPECT_EQ(caption, "Underlay");
    // Green is the second byte, so 255 there with red and blue at 0 gives 0x0000FF00.
    EXPECT_EQ(settings.colour, 0x0000FF00u);
    EXPECT_EQ(settings.tolerance, 10);
    EXPECT_EQ(settings.path, CorpusImage("pil_bmp-8_5x3_exact15.bmp"));
}

TEST_F(QtFilterDialogs, UnknownNamesAndMissingSettingsShowNothing) {
    HXSharpenSettings settings;
    // No handler is set in this test. A modal dialog would wait for input that does not come, so
    // both calls have to return false before one is shown.
    EXPECT_FALSE(dialogs.RunFilterOptions("No Such Dialog", nullptr, &settings));
    // The name is known here, but there is no block to edit or to store an answer in.
    EXPECT_FALSE(dialogs.RunFilterOptions(HXSharpenLeadEditFilter::kDialog, nullptr, nullptr));
}
} // namespace
