/*
 * Checks the transport bar, HXVCRBar, with a real HXPlayer on a generated movie and a small
 * document kept in memory. Clicks, keys, slider moves and typed text go in through the bar's child
 * widgets, and their effect is read from the player, the document or the controls. A change made
 * directly on the player or the document is carried to the controls by Refresh(-1). Setting up
 * follows one order: open the player, create the bar's controls, then refresh once. Tests that
 * send keys to the window also need it shown and active.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "HXBitmapButton.h"
#include "HXLevelMeter.h"
#include "HXPlayer.h"
#include "HXPlayerIds.h"
#include "HXSelectionSlider.h"
#include "HXTimeCode.h"
#include "HXVCRBar.h"
#include "HXVCRBarDocument.h"
#include "player_test_movie.h"
#include "widget_test_application.h"

namespace {

using namespace HXPlayerId;

// Keeps the selection and the two stream flags in public fields, so a test can read exactly what
// the bar wrote. The range includes both ends and is empty when last is below first, as in the
// initial 0 and -1.
class FakeDocument final : public HXVCRBarDocument {
public:
    // Both values are filled in even when the result is false, so a caller has to go by the result
    // to know whether there is a selection.
    bool GetSelection(int32_t& f, int32_t& l) const override {
        f = first;
        l = last;
        return last >= first;
    }
    // Stores the values as they come, without swapping or limiting them, so a corrected range seen
    // in a test is the bar's work.
    void SetSelection(int32_t f, int32_t l) override {
        first = f;
        last = l;
    }
    bool GetVideoFlag() const override { return video; }
    bool GetSoundFlag() const override { return sound; }
    void SetVideoFlag(bool on) override { video = on; }
    void SetSoundFlag(bool on) override { sound = on; }

    int32_t first = 0;
    int32_t last = -1;
    bool video = true;
    bool sound = true;
};

// The bar with the player, movie and document it works on, ready for use once constructed. Tests
// that need another movie, or a bar that goes away early, put the same parts together themselves.
struct Bar {
    explicit Bar(int frames) : movie(Shape(frames)), bar(player, document, nullptr) {
        player.Open(&movie.manager);
        bar.CreateBar();
        bar.Refresh(-1);
    }
    // Static because the constructor calls it while movie is still being initialised; it also
    // serves tests that make no Bar.
    static PlayerTestShape Shape(int frames) {
        PlayerTestShape shape;
        shape.frames = frames;
        return shape;
    }
    // Controls carry their id in decimal as object name. The result is null when no child of type
    // T has that name.
    template <typename T> T* Control(int id) { return bar.findChild<T*>(QString::number(id)); }
    QString Text(int id) { return Control<QLineEdit>(id)->text(); }
    // Setting the text from code does not emit editingFinished, so the signal is emitted here to
    // commit the edit without focus or keys.
    void Type(int id, const QString& text) {
        QLineEdit* edit = Control<QLineEdit>(id);
        edit->setText(text);
        emit edit->editingFinished();
    }
    void SeekAndRefresh(int32_t frame) {
        player.Seek(frame);
        bar.Refresh(-1);
    }
    // Shown and active, so that keys reach the bar as they do in the editor.
    bool ShowActive() {
        bar.show();
        QApplication::setActiveWindow(&bar);
        // Qt sends keys to the focus widget of an active window, so tests that type into the bar
        // assert this result first.
        return QTest::qWaitForWindowActive(&bar);
    }
    bool Pressed(int id) { return Control<HXBitmapButton>(id)->IsPressed(); }

    // Declared first so that the QApplication exists before bar, which is a widget, is
    // constructed. Members are initialised in the order of their declaration; bar comes last and
    // is therefore destroyed before the player and the document it refers to.
    QApplication& application = WidgetTestApplication();
    PlayerTestMovie movie;
    RecordingSink sink;
    FakeDocument document;
    HXPlayer player{&sink, nullptr};
    HXVCRBar bar;
};

TEST(VCRBarTest, ATenFrameMovieHasFrameSizedTicksAWholeFineWindowAndPagesOfOne) {
    Bar b(10);
    auto* coarse = b.Control<QSlider>(kCoarseSlider);
    auto* fine = b.Control<QSlider>(kFineSlider);
    EXPECT_EQ(coarse->minimum(), 0);
    EXPECT_EQ(coarse->maximum(), 9);
    EXPECT_EQ(coarse->tickInterval(), 1);
    EXPECT_EQ(fine->minimum(), 0);
    EXPECT_EQ(fine->maximum(), 9);
    // The size of a page depends on the movie: one frame for these ten, nine for the hundred
    // frames of the key test below.
    b.bar.RunCommand(kPageDown);
    EXPECT_EQ(b.player.GetCurrentFrame(), 1);
    EXPECT_EQ(b.Text(kFrameEdit), "1");
}

TEST(VCRBarTest, TheFineWindowFollowsTheFrameAndStaysInsideTheMovie) {
    struct Case {
        int32_t position, finePosition, fineMinimum, last, origin, end;
    };
    // The window spans 30 frames and keeps the thumb's distance from the slider's minimum. For
    // {50, 45, 40, 99} the distance is 45 - 40 = 5, so it runs from 50 - 5 = 45 to 75. For 95 it
    // would run from 80 to 110, so it is pushed back to 69 to 99. For 5 it would begin at -10 and
    // is moved to 0 to 30, and a movie ending at 9 cuts it to 0 to 9.
    const std::array<Case, 4> cases{{{95, 0, -15, 99, 69, 99},
                                     {5, 0, -15, 99, 0, 30},
                                     {50, 45, 40, 99, 45, 75},
                                     {3, 0, -15, 9, 0, 9}}};
    for (const Case& c : cases) {
        const auto window =
            HXVCRBar::ComputeFineWindow(c.position, c.finePosition, c.fineMinimum, c.last);
        EXPECT_EQ(window.origin, c.origin) << c.position;
        EXPECT_EQ(window.end, c.end) << c.position;
    }
    Bar b(100);
    b.SeekAndRefresh(95);
    auto* fine = b.Control<QSlider>(kFineSlider);
    // The same limit seen through the real slider, whose range and value are frame numbers of the
    // movie: 99 - 30 = 69.
    EXPECT_EQ(fine->minimum(), 69);
    EXPECT_EQ(fine->maximum(), 99);
    EXPECT_EQ(fine->value(), 95);
    EXPECT_EQ(b.Control<QSlider>(kCoarseSlider)->value(), 95);
}

TEST(VCRBarTest, EditBoxesCorrectWhatIsOutOfRange) {
    Bar b(100);
    b.Type(kFrameEdit, "500");
    EXPECT_EQ(b.Text(kFrameEdit), "99");
    EXPECT_EQ(b.player.GetCurrentFrame(), 0); // no seek
    b.Type(kFrameEdit, "42");
    EXPECT_EQ(b.player.GetCurrentFrame(), 42);

    // setText leaves the start uncommitted; committing the end then reads both edits. As 80 lies
    // behind 20, the bar swaps them and the document gets 20 to 80.
    b.Control<QLineEdit>(kSelectionStartEdit)->setText("80");
    b.Type(kSelectionEndEdit, "20");
    EXPECT_EQ(b.document.first, 20);
    EXPECT_EQ(b.document.last, 80);
    // The coarse slider also shows the selection, so it has to receive the swapped range too.
    EXPECT_EQ(b.Control<HXSelectionSlider>(kCoarseSlider)->SelectionStart(), 20);

    // Either end is limited to the movie on its own: -4 becomes 0 and 250 becomes the last frame,
    // 99.
    b.Control<QLineEdit>(kSelectionStartEdit)->setText("-4");
    b.Type(kSelectionEndEdit, "250");
    EXPECT_EQ(b.Text(kSelectionStartEdit), "0");
    EXPECT_EQ(b.Text(kSelectionEndEdit), "99");
    EXPECT_EQ(b.document.first, 0);
    EXPECT_EQ(b.document.last, 99);
}

TEST(VCRBarTest, MarkButtonsKeepTheOtherEndOnlyWhenItStillFits) {
    struct Case {
        int id;
        int32_t at;
        int32_t first, last;
    };
    // The selection is 10 to 40 beforehand. A start at 50 lies past 40, so the end moves to the
    // last frame, 99; an end at 5 lies before 10, so the start moves to 0. A start at 20 or an end
    // at 30 still fits, and the other end stays.
    const std::array<Case, 4> cases{{{kMarkStart, 50, 50, 99},
                                     {kMarkEnd, 5, 0, 5},
                                     {kMarkStart, 20, 20, 40},
                                     {kMarkEnd, 30, 10, 30}}};
    for (const Case& c : cases) {
        Bar b(100);
        b.document.SetSelection(10, 40);
        b.SeekAndRefresh(c.at);
        QTest::mouseClick(b.Control<QWidget>(c.id), Qt::LeftButton);
        EXPECT_EQ(b.document.first, c.first) << c.id << " at " << c.at;
        EXPECT_EQ(b.document.last, c.last);
        // The click itself must bring the edit up to date, as no refresh comes in between.
        EXPECT_EQ(b.Text(kSelectionStartEdit), QString::number(c.first));
    }
}

TEST(VCRBarTest, TheLastEnabledStreamCannotBeTurnedOff) {
    Bar b(10);
    // Both streams are on at first, so video may go off. The click on audio must then be refused,
    // or neither stream would be left, and its button has to stay pressed although it was clicked.
    QTest::mouseClick(b.Control<QWidget>(kVideo), Qt::LeftButton);
    EXPECT_FALSE(b.document.video);
    EXPECT_FALSE(b.Pressed(kVideo));
    QTest::mouseClick(b.Control<QWidget>(kAudio), Qt::LeftButton);
    EXPECT_TRUE(b.document.sound);
    EXPECT_TRUE(b.Pressed(kAudio));
    QTest::mouseClick(b.Control<QWidget>(kVideo), Qt::LeftButton);
    EXPECT_TRUE(b.document.video);
}

TEST(VCRBarTest, TransportButtonsDriveThePlayerAndTheRefreshFollowsIt) {
    // With 15 frames the last one is 14, and playback reaches it quickly.
    Bar b(15);
    EXPECT_TRUE(b.Pressed(kStop));
    QTest::mouseClick(b.Control<QWidget>(kPlay), Qt::LeftButton);
    EXPECT_TRUE(b.Pressed(kPlay));
    EXPECT_FALSE(b.Pressed(kStop));
    // The movie's end stops the player; the next refresh shows it.
    ASSERT_TRUE(
        Eventually([&] { return !b.player.IsPlaying() && b.player.GetCurrentFrame() == 14; }));
    b.bar.Refresh(-1);
    EXPECT_TRUE(b.Pressed(kStop));
    EXPECT_EQ(b.Text(kFrameEdit), "14");

    // The player stands at the last frame here, so rewinding has frames to run back through.
    QTest::mouseClick(b.Control<QWidget>(kRewind), Qt::LeftButton);
    EXPECT_TRUE(b.Pressed(kRewind));
    QTest::mouseClick(b.Control<QWidget>(kStop), Qt::LeftButton);
    EXPECT_TRUE(b.Pressed(kStop));
    // The player is stopped directly as well, so that playback cannot move the frames read after
    // the jumps to the start and the end.
    b.player.Stop(false, true);
    QTest::mouseClick(b.Control<QWidget>(kStart), Qt::LeftButton);
    EXPECT_EQ(b.player.GetCurrentFrame(), 0);
    QTest::mouseClick(b.Control<QWidget>(kEnd), Qt::LeftButton);
    EXPECT_EQ(b.player.GetCurrentFrame(), 14);

    QTest::mouseClick(b.Control<QWidget>(kLoop), Qt::LeftButton);
    EXPECT_TRUE(b.player.GetLoop());
    QTest::mouseClick(b.Control<QWidget>(kSegment), Qt::LeftButton);
    EXPECT_TRUE(b.player.IsSegmentOnly());
}

TEST(VCRBarTest, KeysInTheBarMoveThePlayer) {
    Bar b(100);
    ASSERT_TRUE(b.ShowActive());
    QWidget* edit = b.Control<QWidget>(kFrameEdit);
    edit->setFocus();
    // Sent to the window, so the key takes the usual way through the focused edit. End, Home and
    // Left would move the cursor in a line edit, yet here they must reach the player.
    QTest::keyClick(b.bar.windowHandle(), Qt::Key_End);
    EXPECT_EQ(b.player.GetCurrentFrame(), 99);
    QTest::keyClick(b.bar.windowHandle(), Qt::Key_PageUp);
    // A page is nine frames in this movie: 99 - 9 = 90.
    EXPECT_EQ(b.player.GetCurrentFrame(), 90);
    QTest::keyClick(b.bar.windowHandle(), Qt::Key_Left);
    EXPECT_EQ(b.player.GetCurrentFrame(), 89);
    QTest::keyClick(b.bar.windowHandle(), Qt::Key_Home);
    EXPECT_EQ(b.player.GetCurrentFrame(), 0);
    QTest::keyClick(b.bar.windowHandle(), Qt::Key_Left); // already at the start
    EXPECT_EQ(b.player.GetCurrentFrame(), 0);
}

TEST(VCRBarTest, F1InTheBarAsksForHelp) {
    Bar b(10);
    int asked = 0;
    b.bar.SetHelpHandler([&] { ++asked; });
    ASSERT_TRUE(b.ShowActive());
    b.Control<QWidget>(kFrameEdit)->setFocus();
    QTest::keyClick(b.bar.windowHandle(), Qt::Key_F1);
    // Exactly one call: a key that passes through both the edit and the bar must not be answered
    // twice.
    EXPECT_EQ(asked, 1);
}

TEST(VCRBarTest, TheBarPaintsOnlyWhileNoPictureIsHandedOver) {
    Bar b(10);
    b.bar.show();
    // Qt paints nothing for a widget that is not visible, so without this wait the repaint below
    // could return without having tried to paint.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.bar));
    // Two flags order the threads: holding tells the test that the drawer has the paint lock, and
    // released marks the end of its 100 ms.
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
    std::thread drawer([&] {
        std::lock_guard paint(b.player.GetPaintLock());
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Set while the lock is still held, so whoever gets the lock next is certain to find it
        // true.
        released = true;
    });
    // Without this wait the repaint could take the lock before the drawer does, and the test would
    // prove nothing.
    while (!holding) {
        std::this_thread::yield();
    }
    // repaint paints before it returns. If the bar takes the paint lock, it is held up until the
    // drawer is done and released is true; if it painted without the lock, it would return within
    // the 100 ms and find it false.
    b.bar.repaint();
    EXPECT_TRUE(released);
    drawer.join();
}

TEST(VCRBarTest, ASliderMoveSeeks) {
    Bar b(100);
    // Setting the value from code emits valueChanged just as dragging the thumb does, so this
    // takes the user's path to the player.
    b.Control<QSlider>(kCoarseSlider)->setValue(60);
    EXPECT_EQ(b.player.GetCurrentFrame(), 60);
    EXPECT_EQ(b.Text(kFrameEdit), "60");
}

TEST(VCRBarTest, ARefreshTouchesOnlyTheControlsWhoseContentChanged) {
    Bar b(100);
    // The spies are attached after the constructor's refresh, so the signals of the first filling
    // are not counted.
    QSignalSpy frameText(b.Control<QLineEdit>(kFrameEdit), &QLineEdit::textChanged);
    QSignalSpy startText(b.Control<QLineEdit>(kSelectionStartEdit), &QLineEdit::textChanged);
    QSignalSpy coarseRange(b.Control<QSlider>(kCoarseSlider), &QSlider::rangeChanged);
    QSignalSpy stopToggled(b.Control<HXBitmapButton>(kStop), &QAbstractButton::toggled);
    b.bar.Refresh(-1);
    EXPECT_EQ(frameText.count(), 0);
    EXPECT_EQ(startText.count(), 0);
    EXPECT_EQ(coarseRange.count(), 0);
    EXPECT_EQ(stopToggled.count(), 0);

    // Another frame changes the frame edit once. The selection is the same and the movie as long
    // as before, so the start edit and the coarse range must stay silent.
    b.SeekAndRefresh(30);
    EXPECT_EQ(frameText.count(), 1);
    EXPECT_EQ(startText.count(), 0);
    EXPECT_EQ(coarseRange.count(), 0);
    b.bar.Refresh(-1);
    EXPECT_EQ(frameText.count(), 1);

    b.document.SetSelection(5, 7);
    b.bar.Refresh(-1);
    EXPECT_EQ(startText.count(), 1);
    EXPECT_EQ(frameText.count(), 1);
    // Ending the selection empties the edit, which counts as its second change; it must not show
    // the 0 still held in first.
    b.document.SetSelection(0, -1);
    b.bar.Refresh(-1);
    EXPECT_EQ(startText.count(), 2);
    EXPECT_TRUE(b.Text(kSelectionStartEdit).isEmpty());
}

TEST(VCRBarTest, ControlsCarryTheirTooltips) {
    Bar b(10);
    EXPECT_EQ(b.Control<QWidget>(kPlay)->toolTip(), "Play");
    EXPECT_EQ(b.Control<QWidget>(kMarkStart)->toolTip(), "Mark Start Position");
    EXPECT_EQ(b.Control<QWidget>(kCoarseSlider)->toolTip(), "Coarse Position Control");
    EXPECT_TRUE(b.Control<QWidget>(kFrameLabel)->toolTip().isEmpty());
}

// Typed as a user types: Enter reaches the edit and then the bar, and leaving the edit commits
// once more; none of these may turn the bar's own correction into a seek.
TEST(VCRBarTest, AFrameTypedBeyondTheEndIsCorrectedInTheEditOnly) {
    Bar b(300);
    ASSERT_TRUE(b.ShowActive());
    QLineEdit* edit = b.Control<QLineEdit>(kFrameEdit);
    // Selecting the old text first makes the typed digits replace it; otherwise they would be
    // added to the number already there.
    const auto typeAndEnter = [&](const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    typeAndEnter("5000");
    EXPECT_EQ(edit->text(), "299");
    EXPECT_EQ(b.player.GetCurrentFrame(), 0);
    // Moving the focus makes the edit report that editing is finished once more, now holding 299,
    // which is a valid frame. The bar has to remember that it wrote this number itself, or it
    // would seek to the end.
    b.Control<QLineEdit>(kSelectionStartEdit)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(b.player.GetCurrentFrame(), 0) << "leaving the edit";

    // What the user types is still taken, the corrected number too.
    typeAndEnter("42");
    EXPECT_EQ(b.player.GetCurrentFrame(), 42);
    typeAndEnter("5000");
    // Typing 299 by hand leaves the same text that the correction just put there, yet it must
    // seek. Comparing texts would therefore not be enough to tell the two apart.
    typeAndEnter("299");
    EXPECT_EQ(b.player.GetCurrentFrame(), 299);
}

// Share of the pixels of two pictures of one size that differ clearly in some channel.
double ClearlyDifferent(const QImage& a, const QImage& b) {
    // Both pictures must have the same size, and one that is not empty, since the count is divided
    // by the area.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The channel that differs most decides, so a strong change in one colour counts
            // fully. Differences up to 48 of 255 are passed over as too faint.
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            differing += most > 48 ? 1 : 0;
        }
    }
    // The cast comes before the division, which would otherwise be done in whole numbers and give
    // 0 for nearly every result.
    return static_cast<double>(differing) / (a.width() * a.height());
}

TEST(VCRBarTest, APressedButtonIsSeenAtAGlance) {
    Bar b(10);
    b.bar.show();
    for (const int id : {kLoop, kSegment, kVideo, kAudio, kPlay}) {
        SCOPED_TRACE(id);
        auto* button = b.Control<HXBitmapButton>(id);
        ASSERT_NE(button, nullptr);
        // Both states are set explicitly because the buttons start differently: video and audio
        // are on in a new document, loop and segment are off.
        button->SetPressed(false);
        const QImage up = button->grab().toImage();
        button->SetPressed(true);
        const QImage down = button->grab().toImage();
        ASSERT_EQ(up.size(), down.size());
        // More than a fifth of the button has to change clearly, so a thin outline or a slight
        // shade is not enough.
        EXPECT_GT(ClearlyDifferent(up, down), 0.2);
    }
}

TEST(VCRBarTest, TheArrowsBesideTheNumbersShowNoDigitOfTheirOwn) {
    Bar b(10);
    b.bar.show();
    b.SeekAndRefresh(4);
    // The number stands in the edit beside the arrows, so a spin box that drew its value too would
    // show it twice.
    for (const int id : {kFrameSpin, kSelectionStartSpin, kSelectionEndSpin}) {
        SCOPED_TRACE(id);
        auto* spin = b.Control<QSpinBox>(id);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->text(), QString());
    }
    auto* frame = b.Control<QSpinBox>(kFrameSpin);
    EXPECT_EQ(frame->value(), 4);
    // A step takes the value from 4 to 5 and must seek as well, while the box still shows no text.
    frame->stepBy(1);
    EXPECT_EQ(b.player.GetCurrentFrame(), 5);
    EXPECT_EQ(b.Text(kFrameEdit), "5");
    EXPECT_EQ(frame->text(), QString());
}

// The player's running state as one value. The defaulted comparison lets a test check direction
// and speed together with whether it plays.
struct PlayState {
    bool playing;
    bool forward;
    int speed;
    bool operator==(const PlayState&) const = default;
};

PlayState StateOf(const HXPlayer& player) {
    PlayState state{};
    player.GetPlayState(state.playing, state.forward, state.speed);
    return state;
}

TEST(VCRBarTest, JKLShuttleDoublingUpToEightTimesAndKStops) {
    // Put together by hand because Bar sets nothing but the number of frames, and this movie is
    // silent too. Starting at 2500 of 5000 leaves room to run either way at eight times the speed.
    PlayerTestShape shape;
    shape.frames = 5000;
    shape.sound = false;
    PlayerTestMovie movie(shape);
    RecordingSink sink;
    FakeDocument document;
    HXPlayer player(&sink, nullptr);
    WidgetTestApplication();
    HXVCRBar bar(player, document, nullptr);
    player.Open(&movie.manager);
    bar.CreateBar();
    player.Seek(2500);
    bar.Refresh(-1);
    bar.show();
    QApplication::setActiveWindow(&bar);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    bar.findChild<QWidget*>(QString::number(kFrameEdit))->setFocus();
    // Sends the key and reads the state at once, so the player must have taken over the new speed
    // by the time the key has been handled.
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(bar.windowHandle(), key);
        return StateOf(player);
    };
    const auto pressed = [&](int id) {
        return bar.findChild<HXBitmapButton*>(QString::number(id))->IsPressed();
    };
    struct Step {
        Qt::Key key;
        PlayState after;
        int button;
    };
    // L goes 1, 2, 4, 8 and then stays at 8. K stops and reports forward at speed 1 again. A
    // change of direction begins anew: L after J at speed 2 gives forward at 1. The lit button
    // follows the speed, with play or play backwards at 1, and fast forward or rewind above that.
    const Step steps[] = {
        {Qt::Key_L, {true, true, 1}, kPlay},           {Qt::Key_L, {true, true, 2}, kFastForward},
        {Qt::Key_L, {true, true, 4}, kFastForward},    {Qt::Key_L, {true, true, 8}, kFastForward},
        {Qt::Key_L, {true, true, 8}, kFastForward},    {Qt::Key_K, {false, true, 1}, kStop},
        {Qt::Key_J, {true, false, 1}, kPlayBackwards}, {Qt::Key_J, {true, false, 2}, kRewind},
        {Qt::Key_L, {true, true, 1}, kPlay},           {Qt::Key_K, {false, true, 1}, kStop},
    };
    // The steps build on one another: the state left by one key is where the next begins, so their
    // order cannot be changed.
    for (const Step& step : steps) {
        SCOPED_TRACE(QTest::toString(step.key));
        EXPECT_EQ(press(step.key), step.after);
        EXPECT_TRUE(pressed(step.button));
    }
    player.Stop(false, true);
}

TEST(VCRBarTest, IAndOMarkTheSelectionsEndsAtTheCurrentFrameAsTheButtonsDo) {
    Bar b(100);
    ASSERT_TRUE(b.ShowActive());
    b.Control<QWidget>(kFrameEdit)->setFocus();
    b.SeekAndRefresh(30);
    QTest::keyClick(b.bar.windowHandle(), Qt::Key_I);
    // The document has no selection yet, so marking a start at 30 takes the movie's last frame,
    // 99, as the end. O at 60 then moves the end and keeps the start.
    EXPECT_EQ(b.document.first, 30);
    EXPECT_EQ(b.document.last, 99);
    b.SeekAndRefresh(60);
    QTest::keyClick(b.bar.windowHandle(), Qt::Key_O);
    EXPECT_EQ(b.document.first, 30);
    EXPECT_EQ(b.document.last, 60);
    EXPECT_EQ(b.Text(kSelectionStartEdit), "30");
    EXPECT_EQ(b.Text(kSelectionEndEdit), "60");
    // With Ctrl the letters belong to the menus.
    b.SeekAndRefresh(10);
    QTest::keyClick(b.bar.windowHandle(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(b.document.last, 60);
}

TEST(VCRBarTest, TimeCodeCountsHoursMinutesSecondsAndFramesWithinTheSecond) {
    struct Case {
        int32_t frame;
        uint32_t duration;
        const char* code;
    };
    // The duration is in microseconds: at 40000 a second holds 25 frames, so frame 30 is one
    // second and 5 frames. The results follow elapsed time: 1800 * 33367 is 60.06 seconds, and the
    // 0.06 left over holds one whole frame. Frame 90000 comes to 3.6 billion microseconds, more
    // than a signed 32-bit number can hold. A duration of 0 or a negative frame gives zeros.
    const Case cases[] = {
        {0, 40000, "00:00:00:00"},  {24, 40000, "00:00:00:24"},    {25, 40000, "00:00:01:00"},
        {30, 40000, "00:00:01:05"}, {90000, 40000, "01:00:00:00"}, {29, 33367, "00:00:00:29"},
        {30, 33367, "00:00:01:00"}, {1800, 33367, "00:01:00:01"},  {7, 0, "00:00:00:00"},
        {-1, 40000, "00:00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTimeCode(c.frame, c.duration), c.code) << c.frame << " " << c.duration;
    }
}

TEST(VCRBarTest, TheTimeCodeShowsBesideTheFrameNumberUnlessTurnedOff) {
    Bar b(200); // 50 frames a second
    auto* code = b.bar.findChild<QLabel*>(QString::fromLatin1(kTimeCodeLabel));
    ASSERT_NE(code, nullptr);
    b.SeekAndRefresh(61);
    // 61 frames are one second of 50 and 11 more.
    EXPECT_EQ(code->text(), "00:00:01:11");
    EXPECT_EQ(b.Text(kFrameEdit), "61");
    b.bar.show();
    EXPECT_TRUE(code->isVisible());
    b.bar.SetTimeCodeShown(false);
    EXPECT_FALSE(code->isVisible());
    // The frame changes while the label is hidden; once shown again it must read 100 / 50 = 2
    // seconds and not the old time.
    b.SeekAndRefresh(100);
    b.bar.SetTimeCodeShown(true);
    EXPECT_EQ(code->text(), "00:00:02:00");
}

TEST(VCRBarTest, TogglesSayWhatTheyDoAndWhetherTheyAreOn) {
    Bar b(10);
    auto* loop = b.Control<HXBitmapButton>(kLoop);
    EXPECT_TRUE(loop->toolTip().startsWith("Loop: off")) << loop->toolTip().toStdString();
    // The tooltip tells the state, so it has to change with the click, without a refresh.
    QTest::mouseClick(loop, Qt::LeftButton);
    EXPECT_TRUE(loop->toolTip().startsWith("Loop: on")) << loop->toolTip().toStdString();
    auto* audio = b.Control<HXBitmapButton>(kAudio);
    EXPECT_TRUE(audio->toolTip().startsWith("Audio: on"));
    // Video is still on, so the bar lets audio go off.
    QTest::mouseClick(audio, Qt::LeftButton);
    EXPECT_TRUE(audio->toolTip().contains("muted")) << audio->toolTip().toStdString();
    for (const int id : {kSegment, kVideo}) {
        EXPECT_FALSE(b.Control<QWidget>(id)->toolTip().isEmpty());
    }
}

TEST(VCRBarTest, ABarGoingAwayWithTheFocusInAnEditCommitsNothing) {
    WidgetTestApplication();
    PlayerTestMovie movie(Bar::Shape(100));
    FakeDocument document;
    HXPlayer player(nullptr, nullptr);
    player.Open(&movie.manager);
    // Held by a pointer so that the bar can be destroyed while the document lives on and can still
    // be read.
    auto bar = std::make_unique<HXVCRBar>(player, document, nullptr);
    bar->CreateBar();
    bar->Refresh(-1);
    bar->show();
    QApplication::setActiveWindow(bar.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    auto* start = bar->findChild<QLineEdit*>(QString::number(kSelectionStartEdit));
    start->setFocus();
    // Typed but not committed: nothing here presses Enter or leaves the edit. Losing the focus
    // normally commits, and that is what destroying the bar must not set off.
    start->setText("7");
    bar->findChild<QLineEdit*>(QString::number(kSelectionEndEdit))->setText("9");
    // Hiding the going bar takes the focus from the edit; what it held is not committed.
    bar.reset();
    // Still the initial value; a commit of 7 to 9 would have left 9 here.
    EXPECT_EQ(document.last, -1);
}

TEST(VCRBarTest, TheMetersShowTheSoundHeardWhilePlayingAndMutedSoundShowsOnTheAudioToggle) {
    Bar b(200);
    auto* meter = b.bar.findChild<HXLevelMeter*>(QStringLiteral("levelMeter"));
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->Peaks(), (std::array<float, 2>{0, 0}));
    QTest::mouseClick(b.Control<QWidget>(kPlay), Qt::LeftButton);
    // The test movie's sound at frame f is (f - 128) / 128 of full scale, so loud early on.
    ASSERT_TRUE(Eventually([&] {
        // The refresh is part of the condition because it carries the present level to the meter.
        // The level is above one half in frames 0 to 63, which at 50 frames a second gives the
        // poll about 1.3 seconds to catch it.
        b.bar.Refresh(-1);
        return meter->Peaks()[0] > 0.5F;
    }));
    b.player.Stop(false, true);
    b.bar.Refresh(-1);
    // Once the player has stopped, the next refresh must clear the meter and not leave the last
    // level standing.
    EXPECT_EQ(meter->Peaks(), (std::array<float, 2>{0, 0}));
    // A louder level fills more of the meter, and silence fills exactly none of it.
    EXPECT_GT(HXLevelMeter::Fill(1.0F), HXLevelMeter::Fill(0.1F));
    EXPECT_EQ(HXLevelMeter::Fill(0.0F), 0.0);

    auto* audio = b.Control<HXBitmapButton>(kAudio);
    // The cache key identifies an icon's contents, so a different key after the click shows that
    // the icon was replaced.
    const qint64 heard = audio->icon().cacheKey();
    QTest::mouseClick(audio, Qt::LeftButton);
    EXPECT_FALSE(audio->IsPressed());
    EXPECT_NE(audio->icon().cacheKey(), heard);
    QTest::mouseClick(audio, Qt::LeftButton);
    // Pixels are compared here instead of keys, since two icons can look the same and still have
    // different keys.
    EXPECT_EQ(audio->icon().pixmap(16).toImage(),
              QApplication::style()->standardIcon(QStyle::SP_MediaVolume).pixmap(16).toImage());
}

} // namespace
