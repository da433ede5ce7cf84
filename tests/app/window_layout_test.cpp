// Where the editor's windows open and what their titles and the Window menu say.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CMirastelDoc.h"
#include "HXPlayerIds.h"
#include "HXPlayerView.h"
#include "HXVideoPlayerWnd.h"
#include "app_fixture.h"

namespace {

class WindowLayout : public AppFixture {
protected:
    // A short movie of the size phones and cameras make.
    QString Movie720p() {
        const QString path = TempPath("clip.mp4");
        // Made once in a test's folder and reused by later calls.
        if (!QFile::exists(path)) {
            QProcess ffmpeg;
            ffmpeg.start("ffmpeg",
                         {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=10",
                          "-frames:v", "3", "-c:v", "mpeg4", path});
            // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
            EXPECT_TRUE(ffmpeg.waitForFinished(30000));
        }
        return path;
    }
    static QString SmallMovie() {
        return QString::fromStdString(
            CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"));
    }
    static QString Still() {
        return QStringLiteral(MIRASTEL_CORPUS_DIR "/images/im_bmp3-24_64x48_grad.bmp");
    }
    static QAction* Entry(const QMenu& menu, const QString& name) {
        for (QAction* action : menu.actions()) {
            // Looked up by object name, because the text changes with the titles. A null result is
            // used below to show that an entry is gone.
            if (action->objectName() == name) {
                return action;
            }
        }
        return nullptr;
    }
    static QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Every window of the area and its transport bar inside the area's visible part.
    static void ExpectWhollyVisible(const CMainFrame& frame) {
        // A child's geometry is relative to the viewport, so the two rectangles can be compared
        // directly. The bar lies deeper inside the window, and its corner has to be mapped to the
        // viewport first.
        const QRect room = frame.MdiArea()->viewport()->rect();
        for (CChildFrame* child : frame.Children()) {
            SCOPED_TRACE(child->windowTitle().toStdString());
            EXPECT_TRUE(room.contains(child->geometry()))
                << "window at " << child->x() << "," << child->y() << " size " << child->width()
                << "x" << child->height() << " in " << room.width() << "x" << room.height();
            auto* bar = child->findChild<QWidget*>(QString::number(HXPlayerId::kBar));
            ASSERT_NE(bar, nullptr);
            const QRect barRect(bar->mapTo(frame.MdiArea()->viewport(), QPoint()), bar->size());
            EXPECT_TRUE(room.contains(barRect));
        }
    }
};

TEST_F(WindowLayout, TheMainWindowOpensOnTheScreenAndWhereItWasLeft) {
    QRect left;
    {
        // The first program is closed and destroyed in this scope before the second one starts and
        // reads the place back.
        auto app = MakeApp();
        ASSERT_EQ(app->InitInstance({SmallMovie()}), CMirastelApp::StartResult::Running);
        CMainFrame& frame = *app->MainFrame();
        // frameGeometry includes the title bar and borders, which must be on the screen as well.
        EXPECT_TRUE(Screen().contains(frame.frameGeometry()));
        // Most of the screen, not a corner of it.
        EXPECT_GT(frame.width(), Screen().width() / 2);
        EXPECT_GT(frame.height(), Screen().height() / 2);
        frame.setGeometry(40, 30, 500, 400);
        // Read back from the window instead of repeating the numbers: pos includes the frame while
        // setGeometry places the inside, so the two can differ.
        left = QRect(frame.pos(), frame.size());
        ASSERT_TRUE(frame.close());
    }
    auto app = MakeApp();
    ASSERT_EQ(app->InitInstance({SmallMovie()}), CMirastelApp::StartResult::Running);
    EXPECT_EQ(QRect(app->MainFrame()->pos(), app->MainFrame()->size()), left);
}

TEST_F(WindowLayout, APlaceLeftOffTheScreenIsNotTakenUpAgain) {
    // Both the position and the size are out of range, so moving the window back without making it
    // smaller might not be enough.
    settings.WriteInt("Main Window", "Left", 5000);
    settings.WriteInt("Main Window", "Top", -3000);
    settings.WriteInt("Main Window", "Width", 4000);
    settings.WriteInt("Main Window", "Height", 3000);
    auto app = MakeApp();
    ASSERT_EQ(app->InitInstance({SmallMovie()}), CMirastelApp::StartResult::Running);
    EXPECT_TRUE(Screen().contains(app->MainFrame()->frameGeometry()));
}

TEST_F(WindowLayout, A720pMovieAndAStillBesideItShowWholeWithTheirBars) {
    auto app = MakeApp();
    ASSERT_EQ(app->InitInstance({Movie720p()}), CMirastelApp::StartResult::Running);
    CMainFrame& frame = *app->MainFrame();
    ASSERT_EQ(frame.Children().size(), 1);
    ExpectWhollyVisible(frame);
    auto* view = qobject_cast<HXPlayerView*>(frame.Children()[0]->GetView());
    ASSERT_NE(view, nullptr);
    // At 1280x720 the picture and its bar do not fit into the area, so the window must have opened
    // at another zoom.
    EXPECT_NE(view->GetPlayerWindow().GetZoom(), HXZoom::OriginalSize);

    ASSERT_NE(app->OpenMovieFile(Still(), false, 0), nullptr);
    ASSERT_NE(app->OpenMovieFile(SmallMovie(), false, 0), nullptr);
    ASSERT_EQ(frame.Children().size(), 3);
    // Run again with three windows, since placing the later ones must not push any window or bar
    // out of sight.
    ExpectWhollyVisible(frame);
    // A window that fits keeps its picture at its own size.
    auto* small = qobject_cast<HXPlayerView*>(frame.Children()[2]->GetView());
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetPlayerWindow().GetZoom(), HXZoom::OriginalSize);
}

TEST_F(WindowLayout, TheTitleNamesTheActiveMovieAndTheWindowMenuListsThemAll) {
    auto app = MakeApp();
    ASSERT_EQ(app->InitInstance({SmallMovie()}), CMirastelApp::StartResult::Running);
    CMainFrame& frame = *app->MainFrame();
    const QString movieTitle = frame.Children()[0]->windowTitle();
    // The main title is the active window's title with the program's name after it, and it must
    // follow each change of window below.
    EXPECT_EQ(frame.windowTitle(), movieTitle + " - Mirastel");
    ASSERT_NE(app->OpenMovieFile(Still(), false, 0), nullptr);
    const QString stillTitle = frame.Children()[1]->windowTitle();
    EXPECT_EQ(frame.windowTitle(), stillTitle + " - Mirastel");

    CChildFrame* still = frame.Children()[1];
    still->GetDocument().SetModifiedFlag(true);
    // The test asks for the new title itself after changing the flag. The star belongs to the
    // document, so it stands before the program's name and also appears in the menu entry.
    still->UpdateTitle();
    EXPECT_EQ(frame.windowTitle(), stillTitle + " * - Mirastel");

    auto* menu = frame.findChild<QMenu*>("windowMenu");
    ASSERT_NE(menu, nullptr);
    QAction* first = Entry(*menu, "windowEntry1");
    QAction* second = Entry(*menu, "windowEntry2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The ampersand makes the digit the entry's shortcut key.
    EXPECT_EQ(first->text(), "&1 " + movieTitle);
    EXPECT_EQ(second->text(), "&2 " + stillTitle + " *");
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(second->isChecked());

    // Choosing an entry must activate its window, and the main title has to change with it.
    first->trigger();
    EXPECT_EQ(frame.ActiveChild(), frame.Children()[0]);
    EXPECT_EQ(frame.windowTitle(), movieTitle + " - Mirastel");

    // Cleared so that the titles expected below have no star.
    still->GetDocument().SetModifiedFlag(false);
    still->UpdateTitle();
    ASSERT_TRUE(frame.Children()[0]->close());
    // The closed window leaves the list through the event loop, so its going has to be waited for
    // before the title and menu are checked.
    ASSERT_TRUE(WaitFor([&] { return frame.Children().size() == 1; }));
    QApplication::processEvents();
    EXPECT_EQ(frame.windowTitle(), stillTitle + " - Mirastel");
    // The numbers close up: the still, which was entry 2, becomes entry 1 and no second entry
    // stays behind.
    EXPECT_EQ(Entry(*menu, "windowEntry2"), nullptr);
    ASSERT_NE(Entry(*menu, "windowEntry1"), nullptr);
    EXPECT_EQ(Entry(*menu, "windowEntry1")->text(), "&1 " + stillTitle);
}

TEST_F(WindowLayout, AMaximisedMovieWindowNamesItselfOnceInTheTitle) {
    auto app = MakeApp();
    ASSERT_EQ(app->InitInstance({SmallMovie()}), CMirastelApp::StartResult::Running);
    CMainFrame& frame = *app->MainFrame();
    CChildFrame* child = frame.Children()[0];
    const QString title = child->windowTitle() + " - Mirastel";
    int changes = 0;
    // Connected after the start, so that only the changes caused by maximising are counted.
    QObject::connect(&frame, &QWidget::windowTitleChanged, [&] { ++changes; });
    child->showMaximized();
    // The condition is never true, so this simply runs the event loop for 300 ms and gives any
    // further title changes time to happen.
    WaitFor([] { return false; }, 300);
    // Qt adds a maximised child's title in brackets by itself. The main title must then be the
    // bare program name, or the movie would be named twice.
    EXPECT_EQ(frame.windowTitle(), "Mirastel - [" + child->windowTitle() + "]");
    // Settled, not taken back and forth with the area's own title.
    EXPECT_LE(changes, 4);
    // Back at normal size, the title must return to the form with the movie first.
    child->showNormal();
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(frame.windowTitle(), title);
}

} // namespace
