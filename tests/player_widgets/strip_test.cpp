// The strip under the transport bar: its selection ends against the bar's buttons, an edit
// seen in it, the waveform of a tone, seeking and zooming.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "CMirastelDoc.h"
#include "HXPlayerIds.h"
#include "HXPlayerView.h"
#include "HXScriptedDocumentDialogs.h"
#include "HXStripWidget.h"
#include "HXVCRBar.h"
#include "HXVideoPlayerWnd.h"
#include "player_test_movie.h"
#include "test_services.h"
#include "widget_test_application.h"

namespace {

using namespace HXPlayerId;

// A document with one movie, its view, and the strip looked up inside that view. Both constructors
// put the movie into the document first and then call Make, because the view is built on what the
// document holds.
struct StripView {
    explicit StripView(int32_t frames) {
        WidgetTestApplication();
        PlayerTestShape shape;
        shape.frames = frames;
        HXVideoSourceManager& manager = document.GetManager();
        const int index = manager.AddSource(
            std::make_unique<PlayerTestSource>(&manager, manager.NextId(), shape));
        manager.AddActiveEntry(index, "Load: test movie", true, 0, -1, kMaskBoth);
        Make();
    }
    // A view of a movie file.
    explicit StripView(const std::string& path) {
        WidgetTestApplication();
        // The result is kept for the test to assert, since the ASSERT macros return from the
        // function and cannot be used in a constructor.
        opened = document.OnOpenDocument(path);
        Make();
    }
    // The view gets a fixed size and is shown before a test works with the strip, because the
    // pixel positions from XOf and the division into slots depend on the strip's width. If no
    // child is named "strip", the pointer stays null.
    void Make() {
        view = std::make_unique<HXPlayerView>(document, nullptr);
        view->OnInitialUpdate();
        view->resize(640, 480);
        view->show();
        strip = view->findChild<HXStripWidget*>(QStringLiteral("strip"));
    }
    HXPlayer& Player() { return view->GetPlayerWindow().GetPlayer(); }
    bool Seek(int32_t frame) {
        Player().Seek(frame);
        view->GetBar().Refresh(-1);
        return Eventually([&] { return Player().GetCurrentFrame() == frame; });
    }
    // The starting values 0 and -1 form an empty range, so a document without a selection cannot
    // be mistaken for one with frame 0 selected.
    std::pair<int32_t, int32_t> Selection() {
        int32_t first = 0;
        int32_t last = -1;
        document.GetSelection(first, last);
        return {first, last};
    }
    // Moves halfway before going to the target, so the strip gets a drag in steps and not a single
    // jump. The height is the middle of the picture row, which keeps the pointer on that row
    // throughout.
    void Drag(int fromX, int toX) {
        const int y = strip->PictureRow().center().y();
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(fromX, y));
        QTest::mouseMove(strip, QPoint((fromX + toX) / 2, y));
        QTest::mouseMove(strip, QPoint(toX, y));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(toX, y));
    }
    void Click(int id) {
        QTest::mouseClick(view->GetBar().findChild<QPushButton*>(QString::number(id)),
                          Qt::LeftButton);
    }

    HXTestServices services{HXTestRegistry::BuiltIn};
    HXScriptedDocumentDialogs dialogs;
    CMirastelDoc document{services.services, dialogs};
    // Stays true for a generated movie; the constructor that takes a path replaces it with the
    // result of OnOpenDocument.
    bool opened = true;
    std::unique_ptr<HXPlayerView> view;
    // Belongs to the view as one of its children, so it must not be used once the view is gone.
    HXStripWidget* strip = nullptr;
};

TEST(StripTest, TheSelectionsEndsDragToSetStartAndEndExactlyAsTheButtonsDo) {
    struct Case {
        bool start;
        int32_t to;
    };
    // Inside the selection, and past its other end (the buttons then take the movie's end).
    const Case cases[] = {{false, 120}, {true, 70}, {true, 170}, {false, 20}};
    // A case runs on two fresh views of the same movie: one is dragged, the other seeks and
    // presses the button. The button's result is the expected value, so the two ways of marking
    // cannot drift apart. For {true, 170} the new start lies past the old end 150, so both must
    // give 170 to 199.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.to));
        StripView dragged(200);
        ASSERT_NE(dragged.strip, nullptr);
        dragged.document.SetSelection(50, 150);
        // The selection's end is drawn behind its last frame, which is where the next frame
        // begins. The end at frame 150 is therefore grabbed at XOf(151), and dropping it on frame
        // 120 means XOf(121); a start uses its own frame's position.
        const int from = c.start ? dragged.strip->XOf(50) : dragged.strip->XOf(151);
        const int to = c.start ? dragged.strip->XOf(c.to) : dragged.strip->XOf(c.to + 1);
        dragged.Drag(from, to);

        StripView pressed(200);
        pressed.document.SetSelection(50, 150);
        ASSERT_TRUE(pressed.Seek(c.to));
        pressed.Click(c.start ? kMarkStart : kMarkEnd);
        EXPECT_EQ(dragged.Selection(), pressed.Selection());
        EXPECT_EQ(dragged.view->GetBar()
                      .findChild<QLineEdit*>(QString::number(kSelectionEndEdit))
                      ->text(),
                  QString::number(pressed.Selection().second));
    }
}

TEST(StripTest, AClickSeeksAndADragScrubsWithThePictureFollowing) {
    StripView v(200);
    const int y = v.strip->PictureRow().center().y();
    QTest::mouseClick(v.strip, Qt::LeftButton, {}, QPoint(v.strip->XOf(80), y));
    EXPECT_TRUE(Eventually([&] { return v.Player().GetCurrentFrame() == 80; }));
    QTest::mousePress(v.strip, Qt::LeftButton, {}, QPoint(v.strip->XOf(10), y));
    // Each position is awaited before the next move, with the button still held. That proves the
    // player and the picture follow during the drag and not just at its release.
    for (int32_t frame : {20, 40, 60}) {
        QTest::mouseMove(v.strip, QPoint(v.strip->XOf(frame), y));
        EXPECT_TRUE(Eventually([&] {
            const QImage shown = v.view->CurrentImage();
            return v.Player().GetCurrentFrame() == frame && !shown.isNull();
        })) << frame;
    }
    QTest::mouseRelease(v.strip, Qt::LeftButton, {}, QPoint(v.strip->XOf(60), y));
    EXPECT_EQ(v.view->GetBar().findChild<QLineEdit*>(QString::number(kFrameEdit))->text(), "60");
}

TEST(StripTest, ACutRedrawsTheStripWithTheNewFrameCount) {
    StripView v(200);
    // Waiting for the 200 frames first makes sure that the 100 seen below comes from the cut.
    ASSERT_TRUE(Eventually([&] { return v.strip->GetFrames() == 200; }));
    v.document.SetSelection(0, 99);
    ASSERT_TRUE(v.document.RunCommand(HXCommand::kDelete));
    // The count and the shown range are read straight after the command, without polling, so the
    // strip must have taken over the new length by the time Delete returns. The pictures take
    // longer and are awaited below.
    EXPECT_EQ(v.strip->GetFrames(), 100);
    EXPECT_EQ(v.strip->LastShown(), 99);
    ASSERT_FALSE(v.strip->Slots().empty());
    EXPECT_EQ(v.strip->Slots().back().last, 99);
    // The pictures are made again from the edited movie: each slot gets one of its own frames.
    HXStripModel& model = v.view->GetStripModel();
    ASSERT_TRUE(Eventually([&] { return model.IsIdle(); }));
    for (const HXStripModel::Slot& slot : v.strip->Slots()) {
        HXStripPicture picture;
        ASSERT_TRUE(model.GetPicture(slot, picture)) << slot.first;
        EXPECT_GE(picture.frame, slot.first);
        EXPECT_LE(picture.frame, slot.last);
    }
    EXPECT_FALSE(v.strip->grab().isNull());
}

TEST(StripTest, TheWaveformOfAToneHasItsPeakAndRms) {
    // The process id in the name keeps test runs at the same time from writing over one another's
    // file.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mirastel-strip-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "tone.wav").string();
    QProcess ffmpeg;
    // Makes two seconds of a 500 Hz sine at half of full scale. At 8000 samples a second one wave
    // takes 8000 / 500 = 16 samples, so its crest falls exactly on a sample and the peak is a true
    // 0.5.
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            "aevalsrc=0.5*sin(2*PI*500*t):s=8000:d=2", "-c:a", "pcm_s16le",
                            QString::fromStdString(path)});
    // Also false when ffmpeg cannot be started, so this test needs it on the path.
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    {
        // The enclosing block ends the view and the document before the directory with their file
        // is removed.
        StripView v(path);
        ASSERT_TRUE(v.opened);
        HXStripModel& model = v.view->GetStripModel();
        ASSERT_TRUE(Eventually([&] { return model.IsIdle(); }));
        const int32_t frames = model.GetFrames();
        // With at least three frames, frames / 2 has a neighbour on either side, so the single
        // frame measured lies within the tone.
        ASSERT_GT(frames, 2);
        // Over the whole tone, and over one frame in its middle.
        for (const auto& [from, to] :
             {std::pair<int32_t, int32_t>{0, frames - 1}, {frames / 2, frames / 2}}) {
            HXSoundLevel level;
            // Levels are asked for in bins, with the end excluded: a single frame f covers the
            // bins from f * kBinsPerFrame up to (f + 1) * kBinsPerFrame. Widening to 64 bits
            // before multiplying keeps long movies from overflowing.
            ASSERT_TRUE(model.GetLevel(int64_t{from} * HXStripModel::kBinsPerFrame,
                                       int64_t{to + 1} * HXStripModel::kBinsPerFrame, level));
            EXPECT_NEAR(level.Peak(), 0.5, 0.01) << from;
            // The RMS of a sine is its amplitude divided by the root of two, here about 0.354.
            EXPECT_NEAR(level.Rms(), 0.5 / std::sqrt(2.0), 0.01) << from;
        }
        // The strip draws the peak as a bar half the waveform's height either side.
        const QImage image = v.strip->grab().toImage();
        const QRect wave = v.strip->WaveRow();
        const int x = wave.center().x();
        // Counts the bright blue pixels in the middle column. A peak of 0.5 fills half of the
        // upper and half of the lower side, so together half the row: about 20 pixels in a row 40
        // high, with 3 allowed for rounding.
        int lit = 0;
        for (int y = wave.top(); y <= wave.bottom(); ++y) {
            if (image.pixelColor(x, y).blue() > 150) {
                ++lit;
            }
        }
        EXPECT_NEAR(lit, wave.height() / 2, 3);
    }
    std::filesystem::remove_all(dir);
}

TEST(StripTest, CtrlAndTheWheelZoomAroundTheCurrentFrameDownToOneFrameAPicture) {
    StripView v(2000);
    ASSERT_TRUE(v.Seek(1000));
    // The strip is given the frame directly, because the zoom below centres on the strip's own
    // idea of the current frame.
    v.strip->SetCurrentFrame(1000);
    EXPECT_EQ(v.strip->FirstShown(), 0);
    EXPECT_EQ(v.strip->LastShown(), 1999);
    const QPoint at = v.strip->rect().center();
    // An angle of 120 is one notch of an ordinary wheel, turned here with Ctrl held. sendEvent
    // delivers it before returning, so the checks need no waiting.
    QWheelEvent wheel(at, v.strip->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.strip, &wheel);
    EXPECT_EQ(v.strip->GetZoom(), 1);
    EXPECT_LE(v.strip->FirstShown(), 1000);
    EXPECT_GE(v.strip->LastShown(), 1000);
    // One zoom step halves the range: 2000 / 2 = 1000 frames, with frame 1000 still among them.
    EXPECT_EQ(v.strip->LastShown() - v.strip->FirstShown() + 1, 1000);
    auto* zoom = v.strip->findChild<QSlider*>(QStringLiteral("stripZoom"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->value(), 1);
    // The wheel moved the slider above; now the slider drives the strip. At its far end a slot
    // must hold a single frame, so its first and last are equal.
    zoom->setValue(zoom->maximum());
    for (const HXStripModel::Slot& slot : v.strip->Slots()) {
        EXPECT_EQ(slot.first, slot.last);
    }
}

TEST(StripTest, TheViewMenuItemHidesTheStrip) {
    StripView v(50);
    EXPECT_TRUE(v.strip->isVisible());
    EXPECT_TRUE(v.view->IsViewCommandChecked(kViewStrip));
    const int playerHeight = v.view->GetPlayerWindow().height();
    v.view->OnViewCommand(kViewStrip);
    EXPECT_FALSE(v.strip->isVisible());
    EXPECT_FALSE(v.view->IsViewCommandChecked(kViewStrip));
    // The room that the strip gives up must go to the picture.
    EXPECT_GT(v.view->GetPlayerWindow().height(), playerHeight);
}

TEST(StripTest, AStopThatChangesNothingLetsTheStripFillOnceTheCommandIsDone) {
    StripView v(200);
    v.view->StopPlayback(); // as a copy or a save does, before the strip filled
    HXStripModel& model = v.view->GetStripModel();
    bool filled = false;
    // Waits at most 500 * 10 ms = 5 seconds. qWait keeps the event loop running, which timers and
    // queued calls need. Being idle is not proof enough, as a model that never began is idle too,
    // so the last slot must also have its picture.
    for (int i = 0; i < 500 && !filled; ++i) {
        QTest::qWait(10);
        HXStripPicture picture;
        filled = model.IsIdle() && !v.strip->Slots().empty() &&
                 model.GetPicture(v.strip->Slots().back(), picture);
    }
    EXPECT_TRUE(filled);
}

} // namespace
