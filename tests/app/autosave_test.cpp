// Autosave and recovery in the editor: a window with changes keeps its project in the
// autosave folder, a clean close removes it, and the next start offers what a run left.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CMirastelDoc.h"
#include "HXAutosave.h"
#include "HXProject.h"
#include "HXResourceIds.h"
#include "app_fixture.h"

namespace {

// Follows a session through the editor: an edit puts a project file in the autosave folder, undo
// rewrites it, closing the window removes it, and a file left from an ended run comes back through
// the recovery dialog. The last test takes the other road, a project saved from the menu and
// opened by name in a second app. Files are checked by loading them and counting entries, polled
// where the write may come later than the command.
const std::string kMovie = CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi");

class Autosave : public AppFixture {
protected:
    QString Folder() const { return HXAutosave::DefaultFolder(); }
    QStringList Files() const {
        return QDir(Folder()).entryList({QStringLiteral("*.mrproj")}, QDir::Files);
    }
    // The folder as the editor makes it: the user's own, mode 0700.
    void MakeFolder() const {
        QDir().mkpath(Folder());
        // mkpath leaves the mode to the umask, so the owner-only mode is set afterwards.
        QFile::setPermissions(Folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    }
};

TEST_F(Autosave, AChangedWindowKeepsItsProjectUntilItClosesCleanly) {
    // The folder must lie in the test's temporary home; otherwise the tests would work on the real
    // autosave folder of whoever runs them.
    EXPECT_TRUE(Folder().startsWith(home.path()));
    auto app = MakeApp();
    ASSERT_EQ(app->InitInstance({QString::fromStdString(kMovie)}),
              CMirastelApp::StartResult::Running);
    ASSERT_NE(app->Autosave(), nullptr);
    app->Autosave()->SetQuietPeriod(0);
    CMirastelDoc* document = app->ActiveDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(Files().isEmpty()); // nothing to lose yet

    document->SetSelection(2, 5);
    app->OnCommand(HXAppCommand::kDelete);
    app->OnCommand(HXAppCommand::kReverse);
    const QString file = app->Autosave()->FileOf(document);
    // The two commands may reach the disk one after the other, so the poll goes on past a file
    // that is absent or still holds one entry.
    ASSERT_TRUE(WaitFor([&] {
        HXProject project;
        std::string error;
        return LoadProject(file.toStdString(), project, error) && project.entries.size() == 2;
    }));
    EXPECT_EQ(QFileInfo(Folder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    // Undo is a change too; the file follows the history.
    app->OnCommand(HXAppCommand::kUndo);
    // Undo moves an entry rather than dropping it: of the two, one stays in the list and the
    // undone one is kept as redo.
    ASSERT_TRUE(WaitFor([&] {
        HXProject project;
        std::string error;
        return LoadProject(file.toStdString(), project, error) && project.entries.size() == 1 &&
               project.redo.has_value();
    }));

    // Deleting the frame closes the window directly, without a close event that could ask about
    // the changes. The path was fetched earlier, since FileOf needs the document.
    delete app->ActiveChild();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(Autosave, TheNextStartRecoversWhatARunLeftBehind) {
    // A project as a run that ended without cleaning up left it (no process has this number).
    MakeFolder();
    const QString left = QDir(Folder()).filePath(QStringLiteral("mirastel-2147483646-1.mrproj"));
    HXProject project;
    ASSERT_TRUE(StatProjectFile(kMovie, project.base));
    HXProjectStep reverse;
    reverse.kind = HXProjectStep::Kind::Reverse;
    reverse.description = "Reverse";
    HXProjectStep negative;
    negative.kind = HXProjectStep::Kind::Filter;
    negative.filter.name = "Negative";
    project.entries = {negative, reverse};
    std::string error;
    ASSERT_TRUE(SaveProject(project, left.toStdString(), error)) << error;
    // Confirms that the planted file counts as left behind before any app starts, which separates
    // a folder problem from a dialog problem.
    ASSERT_EQ(HXAutosave(Folder()).LeftBehind(), QStringList{left});

    // The order matters: keeping leaves the file in place, and the second pass recovers that same
    // file with a new app.
    for (const int button : {HXAppId::kKeepForLater, HXAppId::kRecover}) {
        auto app = MakeApp();
        QString listed;
        WhenModalShows([&](QDialog& dialog) {
            ASSERT_EQ(dialog.objectName(), QString::number(HXAppId::kRecoveryDialog));
            listed = FindControl<QListWidget>(dialog, HXAppId::kRecoveryList)->item(0)->text();
            QTest::mouseClick(FindControl<QPushButton>(dialog, button), Qt::LeftButton);
            // Armed from inside the first handler, so that it meets the dialog after the recovery
            // one and not the recovery dialog itself.
            if (button == HXAppId::kKeepForLater) {
                // Nothing was recovered: the start dialog follows.
                WhenModalShows([](QDialog& start) {
                    EXPECT_EQ(start.objectName(), QString::number(HXAppId::kSplashDialog));
                    start.reject();
                });
            }
        });
        if (button == HXAppId::kKeepForLater) {
            // Kept: the file stays for the next start.
            app->InitInstance({});
            EXPECT_TRUE(listed.startsWith(QString::fromStdString(kMovie) + ": 2 edits"))
                << listed.toStdString();
            EXPECT_TRUE(QFile::exists(left));
            continue;
        }
        ASSERT_EQ(app->InitInstance({}), CMirastelApp::StartResult::Running);
        CMirastelDoc* document = app->ActiveDocument();
        ASSERT_NE(document, nullptr);
        // The movie counts as the first script entry, so two recovered edits make three.
        EXPECT_EQ(document->GetManager().GetScriptLength(), 3);
        // Recovery does not count as saving, so the document still has changes to lose.
        EXPECT_TRUE(document->IsModified());
        // The session goes on under this run's name; the old file is gone.
        EXPECT_FALSE(QFile::exists(left));
        EXPECT_TRUE(QFile::exists(app->Autosave()->FileOf(document)));
    }
}

TEST_F(Autosave, ProjectsAreSavedFromTheMenuAndOpenFromTheCommandLine) {
    const QString project = TempPath(QStringLiteral("edited.mrproj"));
    {
        auto app = MakeApp();
        ASSERT_EQ(app->InitInstance({QString::fromStdString(kMovie)}),
                  CMirastelApp::StartResult::Running);
        // The actions' enabled state is refreshed by this call, so it comes before each look at
        // them.
        app->MainFrame()->UpdateCommandUI();
        EXPECT_TRUE(app->MainFrame()->Action(HXAppCommand::kOpenProject)->isEnabled());
        EXPECT_TRUE(app->MainFrame()->Action(HXAppCommand::kSaveProject)->isEnabled());
        app->OnCommand(HXAppCommand::kPingPong);
        WhenModalShows([&](QDialog& dialog) {
            ASSERT_EQ(dialog.objectName(), QStringLiteral("saveProjectDialog"));
            auto& files = static_cast<QFileDialog&>(dialog);
            EXPECT_EQ(files.nameFilters(),
                      QStringList{QStringLiteral("Mirastel Projects (*.mrproj)")});
            files.selectFile(project);
            dialog.accept();
        });
        app->OnCommand(HXAppCommand::kSaveProject);
        ASSERT_TRUE(QFile::exists(project));
        // Without a document there is nothing to save, which the refreshed action must show.
        delete app->ActiveChild();
        app->MainFrame()->UpdateCommandUI();
        EXPECT_FALSE(app->MainFrame()->Action(HXAppCommand::kSaveProject)->isEnabled());
    }
    auto app = MakeApp();
    ASSERT_EQ(app->InitInstance({project}), CMirastelApp::StartResult::Running);
    CMirastelDoc* document = app->ActiveDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->GetManager().GetScriptLength(), 2);
    HXVideoSourceManager::ActiveEntry entry;
    // Entry 0 is the movie, so index 1 is the one edit that went through the project file.
    document->GetManager().GetScriptEntry(1, entry);
    EXPECT_EQ(entry.description, "PingPong");
    // The document is named after the movie and not after the project it was opened from.
    EXPECT_EQ(document->GetPathName(), kMovie);
}

} // namespace
