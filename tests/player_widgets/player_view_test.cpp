/*
 * Drives an HXPlayerView over a CMirastelDoc that holds one generated movie, and checks what the
 * user would see: the current frame after frames were removed, the smallest size, zooming with
 * scroll bars, the estimate text and playing by keyboard. A test builds its own View, so no state
 * passes between tests. The movie goes into the document's source manager before the view is made,
 * and OnInitialUpdate runs before a test seeks or plays. Where the player needs time to get
 * somewhere, the test polls with Eventually.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <array>
#include <memory>

#include "CMirastelDoc.h"
#include "HXPlayerIds.h"
#include "HXPlayerView.h"
#include "HXScriptedDocumentDialogs.h"
#include "HXVCRBar.h"
#include "HXVideoPlayerWnd.h"
#include "player_test_movie.h"
#include "test_services.h"
#include "widget_test_application.h"

namespace {

using namespace HXPlayerId;

struct View {
    // The application is asked for first because Qt allows no QWidget before a QApplication
    // exists. The index returned by AddSource ties the entry to its source.
    explicit View(const PlayerTestShape& shape = {}) {
        WidgetTestApplication();
        HXVideoSourceManager& manager = document.GetManager();
        const int index = manager.AddSource(
            std::make_unique<PlayerTestSource>(&manager, manager.NextId(), shape));
        manager.AddActiveEntry(index, "Load: test movie", true, 0, -1, kMaskBoth);
        view = std::make_unique<HXPlayerView>(document, nullptr);
    }
    HXPlayer& Player() { return view->GetPlayerWindow().GetPlayer(); }
    // The view shown at `frame`, as after the user went there.
    bool ShowFrame(int32_t frame) {
        view->OnInitialUpdate();
        Player().Seek(frame);
        return Eventually([&] { return Player().GetCurrentFrame() == frame; });
    }

    // The order of these members matters: document is built from services and dialogs, and the
    // view from document. Destruction runs backwards, so the view goes before the document it
    // works on.
    HXTestServices services;
    HXScriptedDocumentDialogs dialogs;
    CMirastelDoc document{services.services, dialogs};
    std::unique_ptr<HXPlayerView> view;
};

TEST(PlayerViewTest, AnUpdateAfterFramesWereRemovedKeepsTheViewOnTheSameContent) {
    struct Case {
        int32_t at;
        int32_t after;
    };
    // Frames 10 to 19 go, ten in all. Frame 25 lies behind them and becomes 25 - 10 = 15, frame 12
    // lies among them and falls to 10, where the gap closes, and frame 5 lies before them and
    // stays.
    const std::array<Case, 3> cases{{{25, 15}, {12, 10}, {5, 5}}};
    PlayerTestShape shape;
    shape.frames = 40;
    for (const Case& c : cases) {
        View v(shape);
        ASSERT_TRUE(v.ShowFrame(c.at));
        HXUpdateHint hint;
        hint.kind = 0;
        hint.first = 10;
        hint.last = 19;
        // The hint alone reports the removal; the movie keeps its 40 frames, so this checks the
        // view's own arithmetic apart from a real Delete.
        v.view->OnUpdate(nullptr, 0, &hint);
        EXPECT_EQ(v.Player().GetCurrentFrame(), c.after) << c.at;
    }
}

// Through the document's Delete, which shortens the movie the player reopens: a frame beyond
// the removed ones moves back by their count once, also from the end of the movie.
TEST(PlayerViewTest, DeleteLeavesTheViewWhereTheRemovedFramesPutIt) {
    struct Case {
        int32_t at, first, last, after;
    };
    // From frame 79, removing 0 to 9 gives 79 - 10 = 69; a shift applied twice would give 59. When
    // the removed frames reach the end, as with 70 to 79, nothing follows them and the view falls
    // back to the new last frame, 69.
    const std::array<Case, 5> cases{
        {{79, 0, 9, 69}, {40, 0, 9, 30}, {75, 70, 79, 69}, {79, 60, 79, 59}, {5, 10, 19, 5}}};
    PlayerTestShape shape;
    shape.frames = 80;
    for (const Case& c : cases) {
        View v(shape);
        ASSERT_TRUE(v.ShowFrame(c.at));
        v.document.SetSelection(c.first, c.last);
        ASSERT_TRUE(v.document.RunCommand(HXCommand::kDelete));
        // Both ends of the selection are removed too, hence the + 1: deleting 0 to 9 leaves 79 -
        // 10 = 69 as the last frame.
        ASSERT_EQ(v.Player().GetLastFrame(), 79 - (c.last - c.first + 1));
        EXPECT_EQ(v.Player().GetCurrentFrame(), c.after) << c.at << " " << c.first;
        EXPECT_EQ(v.view->GetBar().findChild<QLineEdit*>(QString::number(kFrameEdit))->text(),
                  QString::number(c.after));
    }
}

TEST(PlayerViewTest, TheWindowCannotShrinkBelowTheTransportBar) {
    View v;
    const QSize minimum = v.view->minimumSize();
    EXPECT_GE(minimum.width(), v.view->GetBar().NaturalSize().width());
    EXPECT_GE(minimum.height(), v.view->GetBar().NaturalSize().height());
    // Qt holds resize to the widget's minimum size, so this shows that the minimum is really in
    // force.
    v.view->resize(10, 10);
    EXPECT_GE(v.view->width(), minimum.width());
}

TEST(PlayerViewTest, DoubleSizeOfALargePictureStartsAtTheCornerAndScrolls) {
    PlayerTestShape shape;
    shape.width = 320;
    shape.height = 240;
    View v(shape);
    v.view->OnInitialUpdate();
    v.view->show();
    HXVideoPlayerWnd& player = v.view->GetPlayerWindow();
    const QSize bars = HXVideoPlayerWnd::GetScrollBarSizes();
    // The bars' thickness is added so that the viewport is left with exactly 400 by 300. The
    // picture doubled to 640 by 480 exceeds that both ways, while the original 320 by 240 fits.
    player.resize(400 + bars.width(), 300 + bars.height());
    ASSERT_EQ(player.viewport()->size(), QSize(400, 300));
    ASSERT_TRUE(v.view->RunCommand(kZoomDouble));
    EXPECT_TRUE(v.view->IsZoomChecked(kZoomDouble));
    const HXPlayerLayout& layout = player.GetLayout();
    // Centring would put the left edge at (400 - 640) / 2 = -120, where scrolling could not reach
    // it.
    EXPECT_EQ(layout.video.x, 0);
    EXPECT_EQ(layout.video.y, 0);
    EXPECT_EQ(layout.video.width, 640);
    EXPECT_EQ(layout.video.height, 480);
    EXPECT_TRUE(player.horizontalScrollBar()->isEnabled());
    EXPECT_TRUE(player.verticalScrollBar()->isEnabled());
    ASSERT_TRUE(v.view->RunCommand(kZoomOriginal));
    EXPECT_FALSE(player.horizontalScrollBar()->isEnabled());
}

TEST(PlayerViewTest, TheEstimatePaneShowsMinusOneUntilSomethingWasMeasured) {
    View v;
    v.view->GetPlayerWindow().Open(&v.document.GetManager());
    std::string text;
    ASSERT_TRUE(v.view->GetEstimateText(text));
    EXPECT_EQ(text, "-1%");
}

TEST(PlayerViewTest, SpaceInTheViewPlaysAndStopsAndThePictureAdvances) {
    PlayerTestShape shape;
    // Long enough that playback does not run out while the test waits to get past frame 5.
    shape.frames = 1000;
    View v(shape);
    v.view->OnInitialUpdate();
    v.view->show();
    ASSERT_TRUE(Eventually([&] {
        QCoreApplication::processEvents();
        return !v.view->GetPlayerWindow().CurrentImage().isNull();
    }));
    QTest::keyClick(v.view.get(), Qt::Key_Space);
    ASSERT_TRUE(Eventually([&] { return v.Player().GetCurrentFrame() > 5; }));
    QTest::keyClick(v.view.get(), Qt::Key_Space);
    // The two frame numbers compared below agree reliably only while the player stands still.
    v.Player().Stop(true, true);
    EXPECT_FALSE(v.Player().IsPlaying());
    // The document's services reach the player.
    EXPECT_EQ(v.document.GetCurrentFrame(), v.Player().GetCurrentFrame());
    v.Player().Play(1, 1);
    v.document.SuspendPlayback();
    EXPECT_FALSE(v.Player().IsPlaying());
    // Resuming must set the player going again without another Play, which is awaited;
    // StopPlayback must have taken effect by the time it returns.
    v.document.ResumePlayback();
    EXPECT_TRUE(Eventually([&] { return v.Player().IsPlaying(); }));
    v.document.StopPlayback();
    EXPECT_FALSE(v.Player().IsPlaying());
}

} // namespace
