// The questions of the document's dialog seam as the editor asks them, answered by clicking
// their controls; and the progress and start dialogs.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include "HXAppStrings.h"
#include "HXBuiltInFilters.h"
#include "HXConvertFrameRateDialog.h"
#include "HXFilterRegistry.h"
#include "HXProgressDialog.h"
#include "HXQtDocumentDialogs.h"
#include "HXQtUserInterface.h"
#include "HXResourceIds.h"
#include "HXSplashDialog.h"
#include "app_fixture.h"
#include "test_services.h"

namespace {
using namespace HXAppId;

// Puts each question through the calls the editor uses and answers it with clicks on the real
// controls. Since such a call returns only when its dialog closes, a test first hands
// WhenModalShows a function that will act on the dialog, then makes the call, then checks the
// returned choice, the output arguments and the stored preferences. The conversion, progress and
// start dialogs are also handled directly, for what shows while they are open: edits that follow
// each other, focus, and disabled windows and buttons.
class QueryDialogs : public AppFixture {
protected:
    // The registry and ui are handed to dialogs, so they stand before it.
    HXTestServices test{HXTestRegistry::BuiltIn};
    HXQtUserInterface ui{[] { return nullptr; }};
    HXQtDocumentDialogs dialogs{*test.registry, settings, ui};
};

// The assertion leaves only this helper: a missing control is reported with its id, and the
// calling test goes on.
void Click(QDialog& dialog, int id) {
    auto* button = FindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    // Near the left edge: radio buttons and boxes answer only over their indicator and text.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
}

// Clicks `radio` (0: none) and then `button` in the next modal dialog; records its caption.
void Answer(int radio, int button, QString* caption = nullptr) {
    // Captures by value, because Answer has returned long before the dialog shows. The string
    // behind `caption` must live until the question is answered.
    WhenModalShows([=](QDialog& dialog) {
        if (caption != nullptr) {
            *caption = dialog.windowTitle();
        }
        if (radio != 0) {
            Click(dialog, radio);
        }
        Click(dialog, button);
    });
}

struct RadioCase {
    const char* name;
    std::function<HXQueryChoice(HXQtDocumentDialogs&)> ask;
    int radio;
    HXQueryChoice expected;
};

class RadioQueries : public QueryDialogs, public ::testing::WithParamInterface<RadioCase> {};

// Asks each question twice. The second round clicks the same radio and then Cancel, which must win
// over the radio.
TEST_P(RadioQueries, AnswerWithTheClickedRadioOrCancel) {
    const RadioCase& c = GetParam();
    QString caption;
    Answer(c.radio, kOk, &caption);
    EXPECT_EQ(c.ask(dialogs), c.expected);
    EXPECT_EQ(caption, "Insert File");
    Answer(c.radio, kCancel);
    EXPECT_EQ(c.ask(dialogs), HXQueryChoice::Cancel);
}

// AskResize takes its resample argument by reference, so the table's functions need a variable
// that outlives them. Both rounds of the test share it.
int g_resample = 1;
// A radio of 0 clicks nothing, so DepthExisting also shows that Existing is the choice the dialog
// opens with.
const RadioCase kRadioCases[] = {
    {"DepthExisting", [](auto& d) { return d.AskColourDepth("256", "16.8M"); }, 0,
     HXQueryChoice::Existing},
    {"DepthNew", [](auto& d) { return d.AskColourDepth("256", "16.8M"); }, kChoice1086,
     HXQueryChoice::New},
    {"PaletteBoth", [](auto& d) { return d.AskPalette(); }, kChoice1087, HXQueryChoice::Both},
    {"PaletteNew", [](auto& d) { return d.AskPalette(); }, kChoice1086, HXQueryChoice::New},
    {"ResizeNew", [](auto& d) { return d.AskResize("(1 x 1)", "(2 x 2)", g_resample); }, kResizeNew,
     HXQueryChoice::New},
    {"AudioExisting", [](auto& d) { return d.AskAudioFormat("a", "b"); }, kAudioExisting,
     HXQueryChoice::Existing},
    {"AudioNew", [](auto& d) { return d.AskAudioFormat("a", "b"); }, kAudioNew, HXQueryChoice::New},
};

// The case's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Queries, RadioQueries, ::testing::ValuesIn(kRadioCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryDialogs, TheResizeQueryGreysResampleForEightBitMovies) {
    // Starts as true, so the check after the call also fails if the dialog never came up.
    bool enabled = true;
    WhenModalShows([&](QDialog& dialog) {
        enabled = FindControl<QCheckBox>(dialog, kResample)->isEnabled();
        EXPECT_EQ(FindControl<QLabel>(dialog, kResizeExistingText)->text(), "(64 x 48)");
        Click(dialog, kOk);
    });
    // Going in as -1 the value greys the box, and it comes back as 0. No radio is clicked, so the
    // answer is the preselected Existing.
    int resample = -1;
    EXPECT_EQ(dialogs.AskResize("(64 x 48)", "(32 x 24)", resample), HXQueryChoice::Existing);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(resample, 0);
}

TEST_F(QueryDialogs, TheFrameRateQueryShowsBothRatesAndKeepsTheBoxTicked) {
    QString existing;
    QString added;
    WhenModalShows([&](QDialog& dialog) {
        existing = FindControl<QLabel>(dialog, kStatic1087)->text();
        added = FindControl<QLabel>(dialog, kStatic1088)->text();
        EXPECT_TRUE(FindControl<QCheckBox>(dialog, kDropDuplicate)->isChecked());
        Click(dialog, kChoice1086);
        Click(dialog, kOk);
    });
    HXFrameRateChoice choice;
    // Durations are in microseconds a frame: 1,000,000 / 66667 gives 15.0 FPS and 1,000,000 /
    // 41667 gives 24.0.
    ASSERT_TRUE(dialogs.AskFrameRate(66667, 41667, choice));
    EXPECT_EQ(existing, "(15.0 FPS 66.667 ms per frame)");
    EXPECT_EQ(added, "(24.0 FPS 41.667 ms per frame)");
    EXPECT_FALSE(choice.keepExisting);
    EXPECT_TRUE(choice.dropDuplicate);
}

// A message box call with this text brings up a dialog with radios. The whole movie comes back as
// Yes, the conversion as No, and Cancel overrules the radio.
TEST_F(QueryDialogs, TheApplyFilterQuestionHasItsOwnDialog) {
    const struct {
        int radio;
        int button;
        HXAnswer expected;
    } cases[] = {{kWholeMovie, kOk, HXAnswer::Yes},
                 {kConvertTo24, kOk, HXAnswer::No},
                 {kWholeMovie, kCancel, HXAnswer::Cancel}};
    for (const auto& c : cases) {
        QString caption;
        Answer(c.radio, c.button, &caption);
        EXPECT_EQ(ui.MessageBox(HXAppText::kSegmentOf256, HXButtons::YesNoCancel,
                                HXMessageIcon::Question),
                  c.expected);
        EXPECT_EQ(caption, "Apply Filter");
    }
}

TEST_F(QueryDialogs, SavePaletteRemembersTheBoxWhateverTheAnswer) {
    Answer(kDoNotAskAgain, kNo);
    bool doNotAsk = false;
    EXPECT_EQ(dialogs.AskSavePalette(doNotAsk), HXAnswer::No);
    EXPECT_TRUE(doNotAsk);
    Answer(0, kYes);
    // doNotAsk is still true from the first round. The box is left alone here and the result is
    // false, so the dialog opens unticked whatever the variable held, and writes it again on Yes
    // as on No.
    EXPECT_EQ(dialogs.AskSavePalette(doNotAsk), HXAnswer::Yes);
    EXPECT_FALSE(doNotAsk);
}

TEST_F(QueryDialogs, FrameRateLowStoresItsPreferencesOnBothButtons) {
    const struct {
        int radio;
        int button;
        bool renders;
        int disabled;
    } cases[] = {{kNeverWarn, kRenderNow, true, 1},
                 {kNeverWarn, kCancel, false, 1},
                 {kShowWarning, kCancel, false, 0}};
    // The settings carry over between the cases, so the last one shows that a stored 1 goes back
    // to 0. The default of -1 tells a value never written from a written 0.
    for (const auto& c : cases) {
        Answer(c.radio, c.button);
        EXPECT_EQ(dialogs.ShowFrameRateLow(12), c.renders);
        EXPECT_EQ(settings.ReadInt("Preferences", "DisableRenderWarn", -1), c.disabled);
    }
}

// The edit opens at 25% and 40 is typed over it, yet the up arrow gives 26% and not 41%: it counts
// from the remembered value. Render Now then stores the 26.
TEST_F(QueryDialogs, FrameRateLowArrowsStepTheRememberedLimitNotTheTypedOne) {
    QString text;
    QString shown;
    WhenModalShows([&](QDialog& dialog) {
        text = FindControl<QLabel>(dialog, kRenderText)->text();
        auto* edit = FindControl<QLineEdit>(dialog, kLimitEdit);
        EXPECT_EQ(edit->text(), "25%");
        edit->setText("40");
        QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("1122.up")),
                          Qt::LeftButton);
        shown = edit->text();
        Click(dialog, kRenderNow);
    });
    EXPECT_TRUE(dialogs.ShowFrameRateLow(12));
    EXPECT_EQ(text, "The Estimated frame rate has dropped to 12%. You should render the movie to "
                    "improve playback quality.");
    EXPECT_EQ(shown, "26%");
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 0), 26);
}

// Each step acts on the open dialog; the texts of both edits are checked after it.
struct ConvertStep {
    const char* name;
    // In microseconds a frame, like `duration`.
    uint32_t current;
    std::function<void(HXConvertFrameRateDialog&)> act;
    const char* fps;
    const char* ms;
    int64_t duration;
};

class ConvertFrameRate : public QueryDialogs, public ::testing::WithParamInterface<ConvertStep> {};

// Needs a visible dialog, since the focus changes it relies on happen only in the active window.
// The old text is selected first, so that typing replaces it.
void TypeAndLeave(HXConvertFrameRateDialog& dialog, int id, const char* text) {
    QApplication::setActiveWindow(&dialog);
    (void)QTest::qWaitForWindowActive(&dialog);
    auto* edit = FindControl<QLineEdit>(dialog, id);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // Leaving the edit is what makes it count.
    FindControl<QLineEdit>(dialog, id == kFpsEdit ? kMsEdit : kFpsEdit)->setFocus();
}

TEST_P(ConvertFrameRate, EditsFollowEachOther) {
    const ConvertStep& step = GetParam();
    // With -1 as second argument the dialog starts from the current duration, as the two "Opens"
    // steps show.
    HXConvertFrameRateDialog dialog(step.current, -1, false, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    step.act(dialog);
    EXPECT_EQ(FindControl<QLineEdit>(dialog, kFpsEdit)->text(), step.fps);
    EXPECT_EQ(FindControl<QLineEdit>(dialog, kMsEdit)->text(), step.ms);
    EXPECT_EQ(dialog.Duration(), step.duration);
}

// The duration links the edits: 30 FPS is 1,000,000 / 30 = 33333, shown as 33.333 ms, and 0.5 ms
// is 500, or 2000.0 FPS. Letters are dropped while typing, so "x1y0" leaves 10.
const ConvertStep kConvertSteps[] = {
    {"Opens15", 66667, [](auto&) {}, "15.0", "66.667", 66667},
    {"Opens24", 41667, [](auto&) {}, "24.0", "41.667", 41667},
    {"Typed30FramesPerSecond", 66667, [](auto& d) { TypeAndLeave(d, kFpsEdit, "30"); }, "30.0",
     "33.333", 33333},
    {"TypedHalfAMillisecond", 66667, [](auto& d) { TypeAndLeave(d, kMsEdit, "0.5"); }, "2000.0",
     "0.500", 500},
    {"LettersAreRefused", 66667, [](auto& d) { TypeAndLeave(d, kFpsEdit, "x1y0"); }, "10.0",
     "100.000", 100000},
    {"LineDownBelowOneFramePerSecond", 66667,
     [](auto& d) {
         // One step down from 0.5 would pass below zero; the rate stops at 0.0, and the duration
         // is then 0 instead of a division by zero.
         TypeAndLeave(d, kFpsEdit, "0.5");
         FindControl<QScrollBar>(d, kFpsScroll)
             ->triggerAction(QAbstractSlider::SliderSingleStepAdd);
     },
     "0.0", "0.000", 0},
    {"LineUpAddsOne", 66667,
     [](auto& d) {
         // Sub is the upper arrow of a vertical bar, and it raises the value: 66.667 + 1 = 67.667
         // ms, which is 14.8 FPS.
         FindControl<QScrollBar>(d, kMsScroll)->triggerAction(QAbstractSlider::SliderSingleStepSub);
     },
     "14.8", "67.667", 67667},
};

INSTANTIATE_TEST_SUITE_P(Steps, ConvertFrameRate, ::testing::ValuesIn(kConvertSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryDialogs, ConvertFrameRateRefusesOkWithoutAPositiveDuration) {
    HXConvertFrameRateDialog dialog(66667, 0, true, nullptr);
    dialog.show();
    Click(dialog, kOk);
    // The visible window is the real proof of the refusal: a result of 0 is also what a rejected
    // dialog has.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    WhenModalShows([](QDialog& shown) {
        TypeAndLeave(static_cast<HXConvertFrameRateDialog&>(shown), kFpsEdit, "25");
        Click(shown, kDropDuplicate);
        Click(shown, kOk);
    });
    uint32_t duration = 0;
    bool drop = true;
    ASSERT_TRUE(dialogs.AskConvertFrameRate(66667, duration, drop));
    // 25 FPS is 1,000,000 / 25 = 40000 microseconds, which replaces the 0 passed in.
    EXPECT_EQ(duration, 40000u);
    // The box started ticked as asked, and the click cleared it.
    EXPECT_FALSE(drop);
}

// Each press of a mnemonic goes to its edit, with the whole text selected for typing over,
// also when the same key is pressed again after the focus went elsewhere.
TEST_F(QueryDialogs, ConvertFrameRateMnemonicsWorkOnEveryPress) {
    HXConvertFrameRateDialog dialog(66667, -1, false, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* fps = FindControl<QLineEdit>(dialog, kFpsEdit);
    auto* ms = FindControl<QLineEdit>(dialog, kMsEdit);
    const std::array<std::pair<Qt::Key, QLineEdit*>, 6> presses{{{Qt::Key_F, fps},
                                                                 {Qt::Key_F, fps},
                                                                 {Qt::Key_F, fps},
                                                                 {Qt::Key_M, ms},
                                                                 {Qt::Key_M, ms},
                                                                 {Qt::Key_M, ms}}};
    int press = 0;
    for (const auto& [key, edit] : presses) {
        // Clears what the previous press left, and the focus then goes to the other edit, so each
        // press has to bring both focus and selection anew.
        edit->deselect();
        (edit == fps ? ms : fps)->setFocus(Qt::MouseFocusReason);
        // Sent to the window and not to an edit, so that the mnemonic alone decides where the
        // focus goes.
        QTest::keyClick(dialog.windowHandle(), key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), edit) << "press " << press;
        EXPECT_EQ(edit->selectedText(), edit->text()) << "press " << press;
        ++press;
    }
}

TEST_F(QueryDialogs, ProgressAfterCancelReportsFalseButKeepsThePosition) {
    // Without an owner the progress dialog holds the main window while it lives.
    QMainWindow mainWindow;
    mainWindow.show();
    std::unique_ptr<HXProgress> progress = dialogs.OpenProgress("Saving");
    auto* dialog = dynamic_cast<HXProgressDialog*>(progress.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Saving");
    EXPECT_FALSE(mainWindow.isEnabled());
    // The hold on the main window must spare the dialog itself, or Cancel could not be clicked.
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_TRUE(progress->SetRange(0, 100000));
    EXPECT_TRUE(progress->SetPos(40000));
    Click(*dialog, kCancel);
    // False tells the working code to stop; the position still moves on to 50000, in the object
    // and on the bar.
    EXPECT_FALSE(progress->SetPos(50000));
    EXPECT_EQ(progress->GetPos(), 50000);
    EXPECT_EQ(FindControl<QProgressBar>(*dialog, kProgressBar)->value(), 50000);
    // Destroying the progress releases the main window. `dialog` points to the same object and
    // must not be used after this.
    progress.reset();
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(QueryDialogs, TheStartDialogWithoutARecentFileKeepsItsButtonDisabled) {
    HXSplashDialog splash(QString{});
    splash.CreateSplash();
    // While loading, Enter does nothing and the buttons wait.
    QTest::keyClick(&splash, Qt::Key_Return);
    // An Enter that reached a default button could have closed the dialog during loading.
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(FindControl<QPushButton>(splash, kStartOpen)->isEnabled());
    WhenModalShows([](QDialog& dialog) {
        EXPECT_FALSE(FindControl<QPushButton>(dialog, kStartRecent)->isEnabled());
        EXPECT_FALSE(FindControl<QLabel>(dialog, kStartRecentName)->isEnabled());
        EXPECT_TRUE(FindControl<QPushButton>(dialog, kStartBuild)->isEnabled());
        EXPECT_EQ(FindControl<QLabel>(dialog, kStatusText)->text(), "Filters loaded successfully.");
        Click(dialog, kStartBuild);
    });
    // Returns the id of the button that ended the dialog, here the one clicked by the function
    // above.
    EXPECT_EQ(splash.RunStartDialog(), kStartBuild);
}

} // namespace
