// Start-up, the movie window, the menus and their enabling, the filter menus and the
// recent-file list.
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CMirastelDoc.h"
#include "HXCommandTarget.h"
#include "HXFilterMenuBuilder.h"
#include "HXFilterRegistry.h"
#include "HXHelp.h"
#include "HXPlayerIds.h"
#include "HXPlayerView.h"
#include "HXRecentFileList.h"
#include "HXResourceIds.h"
#include "HXVCRBar.h"
#include "HXVideoPlayerWnd.h"
#include "app_fixture.h"
#include "fifo_watch.h"

namespace {
using namespace HXAppId;

const std::string kMovie = CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi");

class AppStart : public AppFixture {};

// Has to be called before InitInstance: the start dialog is modal, so the test cannot press a
// button itself once that call is under way. The object name check keeps the click from landing in
// some other dialog.
void PressInStartDialog(int id) {
    WhenModalShows([id](QDialog& dialog) {
        ASSERT_EQ(dialog.objectName(), QString::number(kSplashDialog));
        QTest::mouseClick(FindControl<QPushButton>(dialog, id), Qt::LeftButton);
    });
}

TEST_F(AppStart, CancelInTheStartDialogEndsTheProgram) {
    auto app = MakeApp();
    PressInStartDialog(kCancel);
    EXPECT_EQ(app->InitInstance({}), CMirastelApp::StartResult::Failed);
}

TEST_F(AppStart, OkInTheStartDialogLeavesAnEmptyMainWindow) {
    auto app = MakeApp();
    PressInStartDialog(kOk);
    ASSERT_EQ(app->InitInstance({}), CMirastelApp::StartResult::Running);
    EXPECT_TRUE(app->IsReady());
    EXPECT_TRUE(app->MainFrame()->isEnabled());
    EXPECT_TRUE(app->MainFrame()->Children().isEmpty());
    EXPECT_FALSE(app->MainFrame()->ShowsMovieMenu());
    // Without a movie the movie commands are off, the application's own on.
    app->MainFrame()->UpdateCommandUI();
    EXPECT_FALSE(app->MainFrame()->Action(HXAppCommand::kSave)->isEnabled());
    EXPECT_FALSE(app->MainFrame()->Action(HXAppCommand::kRender)->isEnabled());
    EXPECT_TRUE(app->MainFrame()->Action(HXAppCommand::kOpen)->isEnabled());
    EXPECT_FALSE(app->MainFrame()->Action(HXAppCommand::kPasteAsNew)->isEnabled());
    EXPECT_FALSE(FindControl<QLabel>(*app->MainFrame(), kPaneMovie)->isEnabled());
}

TEST_F(AppStart, AFileOnTheCommandLineOpensWithoutTheStartDialog) {
    auto app = MakeApp();
    // Should a start dialog show after all, it is closed so that the test ends.
    bool dialogShown = false;
    // InitInstance would block on an unexpected dialog, but the dialog's own event loop still runs
    // this timer. After 3 seconds it rejects the dialog and leaves a mark, so the test fails
    // instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialogShown = true;
            dialog->reject();
        }
    });
    guard.start(3000);
    ASSERT_EQ(app->InitInstance({QString::fromStdString(kMovie)}),
              CMirastelApp::StartResult::Running);
    ASSERT_EQ(app->MainFrame()->Children().size(), 1);
    CChildFrame* child = app->MainFrame()->Children().front();
    auto* view = qobject_cast<HXPlayerView*>(child->GetView());
    ASSERT_NE(view, nullptr);
    // The player's video thread hands the first frame over.
    QElapsedTimer waited;
    waited.start();
    // The window exists as soon as InitInstance returns, the picture does not. Events are
    // processed for up to 5 seconds until the view has an image, and the assertion after the loop
    // tells a picture from a timeout.
    while (view->CurrentImage().isNull() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_FALSE(view->CurrentImage().isNull());
    EXPECT_EQ(view->CurrentImage().size(), QSize(160, 120));
    EXPECT_TRUE(app->MainFrame()->ShowsMovieMenu());
    // The pane gives width, height, colours and rate: 24 bits a pixel make 16,777,216 colours,
    // written as 16.8M.
    EXPECT_EQ(FindControl<QLabel>(*app->MainFrame(), kPaneMovie)->text(),
              "160 x 120 x 16.8M x 10.0 FPS");
    EXPECT_EQ(app->RecentFiles().Files(), QStringList{QString::fromStdString(kMovie)});
    // Opening the same file again gives a second window.
    EXPECT_NE(app->OpenMovieFile(QString::fromStdString(kMovie), false, 0), nullptr);
    EXPECT_EQ(app->MainFrame()->Children().size(), 2);
    // Read at the end, so that it covers the start as well as the second opening of the file.
    EXPECT_FALSE(dialogShown);
}

TEST_F(AppStart, AFileNoFilterReadsIsReportedAndOpensNoWindow) {
    // The file exists and can be read, so the refusal comes from its content and not from a
    // missing path.
    const QString junk = TempPath("junk.xyz");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie");
    file.close();
    auto app = MakeApp();
    // The reference stays bound to the fixture's list, which fills while InitInstance is blocked
    // in the message box. Answering has to start before that call.
    QStringList& messages = AnswerMessagesWithOk();
    EXPECT_EQ(app->InitInstance({junk}), CMirastelApp::StartResult::Failed);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Mirastel cannot open the file '" + junk + "'."));
}

// A pipe on the command line is refused with a message before the window thread could wait
// on it.
TEST_F(AppStart, APipeOnTheCommandLineIsRefusedWithoutWaiting) {
    const FifoWatch pipe(TempPath("pipe.avi").toStdString());
    ASSERT_TRUE(pipe.Made());
    const QString name = QString::fromStdString(pipe.Path().string());
    auto app = MakeApp();
    QStringList& messages = AnswerMessagesWithOk();
    // Starts as the opposite of the expected outcome, so the check below passes only if
    // InitInstance really ran to its end and returned Failed.
    CMirastelApp::StartResult result = CMirastelApp::StartResult::Running;
    EXPECT_TRUE(pipe.RunsWithoutWaiting([&] { result = app->InitInstance({name}); }));
    EXPECT_EQ(result, CMirastelApp::StartResult::Failed);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Mirastel cannot open the file '" + name + "'."));
}

TEST_F(AppStart, EditingCommandsFollowTheSelectionAndUndo) {
    auto app = MakeApp();
    ASSERT_EQ(app->InitInstance({QString::fromStdString(kMovie)}),
              CMirastelApp::StartResult::Running);
    CMainFrame& frame = *app->MainFrame();
    // Only this first state is refreshed by hand. After the triggers below, the test expects the
    // enabling and the Undo and Redo texts to have followed without another UpdateCommandUI.
    frame.UpdateCommandUI();
    EXPECT_FALSE(frame.Action(HXAppCommand::kDelete)->isEnabled());
    EXPECT_FALSE(frame.Action(HXAppCommand::kUndo)->isEnabled());
    frame.Action(HXAppCommand::kSelectAll)->trigger();
    EXPECT_TRUE(frame.Action(HXAppCommand::kDelete)->isEnabled());
    frame.Action(HXAppCommand::kReverse)->trigger();
    EXPECT_TRUE(frame.Action(HXAppCommand::kUndo)->isEnabled());
    EXPECT_EQ(frame.Action(HXAppCommand::kUndo)->text(), "Undo Reverse");
    frame.Action(HXAppCommand::kUndo)->trigger();
    EXPECT_EQ(frame.Action(HXAppCommand::kRedo)->text(), "Red&o Reverse");
    // Opening the movie counts as one step of the script. Reverse made it two, and undoing it
    // brings the length back to 1.
    EXPECT_EQ(app->ActiveDocument()->GetManager().GetScriptLength(), 1);
}

TEST_F(AppStart, TheViewMenuZoomsThePictureAndChecksTheZoomInUse) {
    auto app = MakeApp();
    ASSERT_EQ(app->InitInstance({QString::fromStdString(kMovie)}),
              CMirastelApp::StartResult::Running);
    CMainFrame& frame = *app->MainFrame();
    auto* view = qobject_cast<HXPlayerView*>(app->MainFrame()->Children().front()->GetView());
    ASSERT_NE(view, nullptr);
    QMenu* viewMenu = nullptr;
    // The menu is looked up by its exact text, mnemonic mark included. Renaming it or moving the
    // "&" leaves viewMenu null, and the assertion after the loop stops the test.
    for (QAction* top : frame.menuBar()->actions()) {
        if (top->text() == "&View") {
            viewMenu = top->menu();
        }
    }
    ASSERT_NE(viewMenu, nullptr);
    QStringList texts;
    for (QAction* item : viewMenu->actions()) {
        texts << item->text();
    }
    // The empty strings are the separators, so this fixes the grouping of the items as well as
    // their order.
    EXPECT_EQ(texts,
              (QStringList{"&Toolbar", "&Status Bar", "", "&Stretch to Fit", "&Half Size",
                           "&Original Size", "&Double Size", "", "Time &Code", "Picture St&rip"}));
    const struct {
        uint32_t command;
        HXZoom zoom;
    } cases[] = {{32777, HXZoom::DoubleSize},
                 {32775, HXZoom::HalfSize},
                 {32774, HXZoom::StretchToFit},
                 {32776, HXZoom::OriginalSize}};
    // Each zoom is chosen in turn and all four items are then looked at, 16 combinations in total.
    // The item just chosen must be the only one checked, which shows that the previous check mark
    // was taken away.
    for (const auto& c : cases) {
        frame.Action(c.command)->trigger();
        EXPECT_EQ(view->GetPlayerWindow().GetZoom(), c.zoom) << c.command;
        frame.UpdateCommandUI();
        for (const auto& other : cases) {
            EXPECT_TRUE(frame.Action(other.command)->isEnabled());
            EXPECT_EQ(frame.Action(other.command)->isChecked(), other.command == c.command)
                << c.command << " " << other.command;
        }
    }
    // The time code beside the frame number is a setting of the window, checked while shown.
    auto* timeCode = view->GetBar().findChild<QWidget*>(QStringLiteral("timeCode"));
    ASSERT_NE(timeCode, nullptr);
    EXPECT_TRUE(frame.Action(HXPlayerId::kViewTimeCode)->isChecked());
    frame.Action(HXPlayerId::kViewTimeCode)->trigger();
    // The check mark is compared only after this refresh, which brings the menu in line with the
    // bar's new state.
    frame.UpdateCommandUI();
    EXPECT_FALSE(view->GetBar().IsTimeCodeShown());
    EXPECT_FALSE(frame.Action(HXPlayerId::kViewTimeCode)->isChecked());
}

TEST_F(AppStart, EveryDialogsHelpContextHasItsAnchorInTheHelpBook) {
    QFile book(HelpFolder() + "/index.html");
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(book.readAll());
    // Resource numbers of the dialogs that offer help. A dialog that gains a help context belongs
    // in this list, or its anchor in the book goes unchecked.
    for (int dialog : {178, 169, 167, 171, 135, 190, 180, 148, 172, 179, 168, 194, 145, 147, 154,
                       174, 177, 198, 146}) {
        const int context = HelpContextOf(dialog);
        // Zero means that a dialog has no help context, as for 100 below. Stopping here keeps the
        // search from looking for a "context-0" anchor.
        ASSERT_NE(context, 0) << dialog;
        // The book is searched as plain text, so the anchor has to be written exactly as
        // id="context-N", with double quotes and no spaces.
        EXPECT_TRUE(text.contains(QStringLiteral("id=\"context-%1\"").arg(context))) << context;
        EXPECT_TRUE(HelpUrl(context).endsWith(QStringLiteral("#context-%1").arg(context)));
    }
    EXPECT_EQ(HelpContextOf(100), 0);
    ShowDialogHelp(135);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    HelpWindow()->close();
}

TEST_F(AppStart, TheRecentFileListKeepsFourNewestFirst) {
    HXRecentFileList recent(settings);
    // After the first five names the list is e, d, c, b, and /a.avi has dropped off the end.
    // Adding /c.avi again moves it to the front instead of listing it twice, which gives c, e, d,
    // b.
    for (const char* name : {"/a.avi", "/b.avi", "/c.avi", "/d.avi", "/e.avi", "/c.avi"}) {
        recent.Add(QString::fromLatin1(name));
    }
    EXPECT_EQ(recent.Files(), (QStringList{"/c.avi", "/e.avi", "/d.avi", "/b.avi"}));
    EXPECT_EQ(settings.ReadString("Recent File List", "File1", ""), "/c.avi");
    EXPECT_EQ(settings.ReadString("Recent File List", "File4", ""), "/b.avi");
    recent.Remove("/e.avi");
    EXPECT_EQ(recent.Files(), (QStringList{"/c.avi", "/d.avi", "/b.avi"}));
    // Three files are left, so the fourth slot has to be blanked in the settings. The default
    // "gone" tells a slot stored as empty from one that is absent.
    EXPECT_EQ(settings.ReadString("Recent File List", "File4", "gone"), "");
}

TEST_F(AppStart, TheRecentFileButtonOpensTheNewestFile) {
    // Writes through the fixture's settings object, the same one that AppOptions hands to the
    // application. It has to happen before the start, because the start dialog shows the name.
    HXRecentFileList(settings).Add(QString::fromStdString(kMovie));
    auto app = MakeApp();
    WhenModalShows([](QDialog& dialog) {
        EXPECT_FALSE(FindControl<QLabel>(dialog, kStartRecentName)->text().isEmpty());
        QTest::mouseClick(FindControl<QPushButton>(dialog, kStartRecent), Qt::LeftButton);
    });
    ASSERT_EQ(app->InitInstance({}), CMirastelApp::StartResult::Running);
    EXPECT_EQ(app->MainFrame()->Children().size(), 1);
    // The menu's recent entry opens it too.
    app->MainFrame()->Action(HXAppCommand::kRecentFirst)->trigger();
    EXPECT_EQ(app->MainFrame()->Children().size(), 2);
}

// Edit filters with the menu information a plug-in would give.
class MenuFilter : public HXEditFilter {
public:
    MenuFilter(const char* module, const char* menu, const char* sub, const char* item)
        : m_module(module) {
        // Copies at most one character less than the array holds. Shorter texts are padded with
        // zeros, while the last byte is left as m_editInfo had it.
        std::strncpy(m_editInfo.menu, menu, sizeof m_editInfo.menu - 1);
        std::strncpy(m_editInfo.subMenu, sub, sizeof m_editInfo.subMenu - 1);
        std::strncpy(m_editInfo.item, item, sizeof m_editInfo.item - 1);
        m_editInfo.streamKind = 0;
    }
    bool Filter(void*) override { return true; }
    bool GetPreferredFormat(void*) override { return true; }
    std::string GetModuleName() const override { return m_module; }
    std::unique_ptr<HXEditFilter> Clone() override { return std::make_unique<MenuFilter>(*this); }

    // HXExclusiveObject is a virtual base, so this most derived class constructs it, and does so
    // afresh instead of copying it. Assigning m_editInfo gives the clone the same menu texts
    // whatever the base's copy constructor does.
    MenuFilter(const MenuFilter& other)
        : HXExclusiveObject(), HXEditFilter(other), m_module(other.m_module) {
        m_editInfo = other.m_editInfo;
    }

private:
    std::string m_module;
};

// A command target that accepts everything and does nothing, so that a frame can be built without
// an application behind it.
class NoCommands : public HXCommandTarget {
public:
    void OnCommand(uint32_t) override {}
    bool IsCommandEnabled(uint32_t) const override { return true; }
};

// Lists a menu as "text=number". The number is read from the action's object name, which lets a
// test compare captions and command ids in one go. Separators are left out.
QStringList Texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts << action->text() + "=" + action->objectName();
        }
    }
    return texts;
}

// Finds a top-level entry by its exact text, so "Effe&cts" is found but "Effects" is not. Gives
// null when nothing matches.
QAction* TopLevel(const QList<QAction*>& bar, const QString& text) {
    for (QAction* action : bar) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// The order of registration matters: a filter is compared with those already in the menu, and
// numbers are given out in that order. Of the six filters three are refused and take no number, so
// the accepted blur1, sub and amp get 33000, 33001 and 33002.
TEST_F(AppStart, FilterMenusReportConflictsOnceAndNumberTheRest) {
    HXFilterRegistry registry;
    registry.AddEditFilter(std::make_unique<MenuFilter>("blur1.so", "Effects", "", "Blur"));
    registry.AddEditFilter(std::make_unique<MenuFilter>("blur2.so", "Effects", "", "Blur"));
    registry.AddEditFilter(std::make_unique<MenuFilter>("nomenu.so", "Nowhere", "", "Lost"));
    registry.AddEditFilter(std::make_unique<MenuFilter>("sub.so", "Sound", "Echo", "&Long"));
    registry.AddEditFilter(std::make_unique<MenuFilter>("amp.so", "Effects", "", "&Blur"));
    registry.AddEditFilter(std::make_unique<MenuFilter>("plain.so", "Sound", "Echo", "Long"));
    NoCommands target;
    CMainFrame frame(target);
    HXScriptedUserInterface ui;
    HXFilterMenuBuilder builder(
        ui, [&](uint32_t id, const QString& text) { return frame.MakeCommandAction(id, text); },
        &frame);
    builder.BuildFilterMenus(registry, frame.MovieMenuBar());
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, "Plugin: blur2.so, Menu information conflict.");
    // No top-level menu is called "Nowhere", so the filter has no place to go. "Effects" and
    // "Sound" do find their menus although the bar writes them as "Effe&cts" and "S&ound".
    EXPECT_EQ(ui.messages[1].text, "Plugin: nomenu.so has invalid menu information.");
    // "Long" is "&Long" once the existing item's "&" is skipped.
    EXPECT_EQ(ui.messages[2].text, "Plugin: plain.so, Menu information conflict.");
    EXPECT_EQ(ui.messages[0].icon, HXMessageIcon::Stop);

    QAction* effects = TopLevel(frame.MovieMenuBar(), "Effe&cts");
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(effects->menu(), nullptr);
    // "&Blur" differs from "Blur" once the existing text's "&" is skipped, so it is added.
    EXPECT_EQ(Texts(effects->menu()), (QStringList{"Blur=33000", "&Blur=33002"}));
    QAction* sound = TopLevel(frame.MovieMenuBar(), "S&ound");
    ASSERT_NE(sound->menu(), nullptr);
    // The only entry under Sound is the "Echo" submenu, and the accepted item sits one level
    // further down.
    ASSERT_EQ(sound->menu()->actions().size(), 1);
    EXPECT_EQ(Texts(sound->menu()->actions()[0]->menu()), QStringList{"&Long=33001"});
    // Index 1 is blur2.so, refused for its conflict. It stays in the registry with command id 0,
    // the mark of a filter that has no menu item.
    EXPECT_EQ(registry.EditFilters()[1]->GetCommandId(), 0u);

    // A second build reports nothing and gives the same numbers.
    builder.BuildFilterMenus(registry, frame.MovieMenuBar());
    // The list still holds the three messages of the first build, so an unchanged count means that
    // nothing new was reported.
    EXPECT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(Texts(effects->menu()), (QStringList{"Blur=33000", "&Blur=33002"}));
    HXFilterMenuBuilder::RemoveFilterMenus(frame.MovieMenuBar());
    // Removal empties the menus but leaves the top-level entries in the bar, so both pointers can
    // still be used here.
    EXPECT_TRUE(effects->menu()->actions().isEmpty());
    EXPECT_TRUE(sound->menu()->actions().isEmpty());
}

} // namespace
