// Autosave on shared and failing machines: names no later run can take, the state a run left
// in a saving temporary, a folder that is not the user's own, and writes that fail.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "CMainFrame.h"
#include "CMirastelDoc.h"
#include "HXAutosave.h"
#include "HXPrivateFolder.h"
#include "HXProject.h"
#include "HXReplacingFile.h"
#include "HXResourceIds.h"
#include "app_fixture.h"

namespace {

namespace fs = std::filesystem;

// Drives the editor's autosave from the outside: the tests plant project files in the folder,
// start an app over it or ask HXAutosave directly, then look at the recovery dialog, the files on
// the disk and the status bar pane. Plant and Entries write and read through SaveProject and
// LoadProject, and the number of entries tells which saved state came back. Dialog handlers are
// armed before InitInstance, because a modal dialog holds that call until it is answered. Quiet
// period and file writer are set before the edit whose autosave they are to govern.
const std::string kMovie = CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi");

class SharedAutosave : public AppFixture {
protected:
    QString Folder() const { return HXAutosave::DefaultFolder(); }
    QString InFolder(const QString& name) const { return QDir(Folder()).filePath(name); }
    // Bare file names, not paths, so callers compare with QFileInfo(...).fileName(). Saving
    // temporaries end in .mrproj too and would be counted; a missing folder gives an empty list.
    QStringList Projects() const {
        return QDir(Folder()).entryList({QStringLiteral("*.mrproj")}, QDir::Files);
    }
    void MakeFolder(fs::perms mode = fs::perms::owner_all) const {
        fs::create_directories(Folder().toStdString());
        // Set in a second step because create_directories leaves the mode to the umask. This also
        // resets the mode of a folder that already exists.
        fs::permissions(Folder().toStdString(), mode);
    }
    // A project of `entries` reverse entries over the test movie.
    void Plant(const QString& path, int entries) const {
        HXProject project;
        ASSERT_TRUE(StatProjectFile(kMovie, project.base));
        HXProjectStep reverse;
        reverse.kind = HXProjectStep::Kind::Reverse;
        reverse.description = "Reverse";
        // The steps are identical copies, since only their number matters: 2 entries give a script
        // length of 3, the movie itself being the first.
        project.entries.assign(static_cast<std::size_t>(entries), reverse);
        std::string error;
        ASSERT_TRUE(SaveProject(project, path.toStdString(), error)) << error;
    }
    // Returns -1 when the project cannot be loaded, so a poll can tell an absent or unfinished
    // file from a project with no entries.
    static int Entries(const QString& path) {
        HXProject project;
        std::string error;
        return LoadProject(path.toStdString(), project, error)
                   ? static_cast<int>(project.entries.size())
                   : -1;
    }
    QLabel* ProblemPane(CMirastelApp& app) const {
        return app.MainFrame()->statusBar()->findChild<QLabel*>(QStringLiteral("autosaveProblem"));
    }
};

// Closes every modal dialog shown in the next `ms` milliseconds, recording its name.
void CloseModalsFor(int ms, QStringList& seen) {
    // On the heap because the function returns before the first tick. The ticks need a running
    // event loop, a dialog's own loop included, and `seen` must outlive them: the 300 ms asked for
    // below end within that test's 600 ms wait.
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, ms, &seen] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen << dialog->objectName();
            dialog->reject();
        }
        // Looked at only on a tick. The timer is released with deleteLater because its own signal
        // is being handled here; the clock has no such tie and goes at once.
        if (clock->elapsed() > ms) {
            timer->stop();
            timer->deleteLater();
            delete clock;
        }
    });
    timer->start(10);
}

TEST_F(SharedAutosave, ARestartWithTheSameProcessIdKeepsTheRecoveredSession) {
    // What an earlier run with this process id left: in the names older runs wrote, and in
    // the names of this program with another run's start and random part.
    const QString pid = QString::number(::getpid());
    // With process id 4321 the names are mirastel-4321-1.mrproj and
    // mirastel-4321-5-0badf00d-1.mrproj. That process is alive, being the test itself, so asking
    // only whether it runs would take the session for one in use and offer nothing.
    for (const QString& left : {QStringLiteral("mirastel-%1-1.mrproj").arg(pid),
                                QStringLiteral("mirastel-%1-5-0badf00d-1.mrproj").arg(pid)}) {
        SCOPED_TRACE(left.toStdString());
        // The pass before ends in a crash that leaves its session here, which would be offered
        // beside the newly planted one.
        fs::remove_all(Folder().toStdString());
        MakeFolder();
        Plant(InFolder(left), 1);
        auto app = MakeApp();
        bool offered = false;
        WhenModalShows([&](QDialog& dialog) {
            offered = dialog.objectName() == QString::number(HXAppId::kRecoveryDialog);
            QTest::mouseClick(FindControl<QPushButton>(dialog, HXAppId::kRecover), Qt::LeftButton);
        });
        ASSERT_EQ(app->InitInstance({}), CMirastelApp::StartResult::Running);
        ASSERT_TRUE(offered);
        ASSERT_NE(app->ActiveDocument(), nullptr);
        EXPECT_EQ(app->ActiveDocument()->GetManager().GetScriptLength(), 2);
        // The session is on the disk under this run's name, not the old one's.
        const QString now = app->Autosave()->FileOf(app->ActiveDocument());
        EXPECT_NE(QFileInfo(now).fileName(), left);
        // A single name proves both halves at once: the new file is written and the old one
        // removed by the time InitInstance returns.
        ASSERT_EQ(Projects(), QStringList{QFileInfo(now).fileName()});
        EXPECT_EQ(Entries(now), 1);
        // A second crash: the next run offers the session again.
        Crash(app);
        // A fresh HXAutosave must list the file although the process id in its name is still
        // running.
        EXPECT_EQ(HXAutosave(Folder()).LeftBehind(), QStringList{now});
    }
}

TEST_F(SharedAutosave, AnAutosaveKilledDuringItsRenameIsOfferedWithItsNewerState) {
    MakeFolder();
    // The number stands far above the largest process id Linux gives out, 4194304, so the run it
    // names has certainly ended.
    const QString project = InFolder(QStringLiteral("mirastel-2147483646-1.mrproj"));
    Plant(project, 1);
    // The newer state, complete in the saving temporary of the run that was killed.
    const QString newer = InFolder(
        QStringLiteral("MRP-saving-mirastel-2147483646-1.mrproj-2147483646.5-Ab12Cd.mrproj"));
    Plant(newer, 2);
    // utime sets whole seconds, so the present time could fall before the project's own stamp,
    // written within the same second. A minute ahead makes the temporary plainly the later of the
    // two.
    const struct utimbuf later = {::time(nullptr) + 60, ::time(nullptr) + 60};
    ASSERT_EQ(::utime(newer.toLocal8Bit().constData(), &later), 0);
    // A temporary of another run that ended, cut short; and one of a run that still runs.
    const QString damaged =
        InFolder(QStringLiteral("MRP-saving-mirastel-2147483645-1.mrproj-Zz99Yy.mrproj"));
    // Process 1 runs as long as the system does, so this temporary belongs to a live run. Both
    // files get the same broken text, which leaves the process number as the difference that
    // decides their fate.
    const QString running =
        InFolder(QStringLiteral("MRP-saving-mirastel-1-1.mrproj-Qq11Rr.mrproj"));
    for (const QString& path : {damaged, running}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"format\": \"mirastel pro");
    }

    auto app = MakeApp();
    QString listed;
    WhenModalShows([&](QDialog& dialog) {
        ASSERT_EQ(dialog.objectName(), QString::number(HXAppId::kRecoveryDialog));
        auto* list = FindControl<QListWidget>(dialog, HXAppId::kRecoveryList);
        // Shows the count in place of the text unless there is exactly one row, so a failure
        // prints how many were listed and item(0) is not read from an empty list.
        listed = list->count() == 1 ? list->item(0)->text() : QString::number(list->count());
        QTest::mouseClick(FindControl<QPushButton>(dialog, HXAppId::kRecover), Qt::LeftButton);
    });
    ASSERT_EQ(app->InitInstance({}), CMirastelApp::StartResult::Running);
    // Two edits are the temporary's; the project beside it holds one.
    EXPECT_TRUE(listed.startsWith(QString::fromStdString(kMovie) + ": 2 edits"))
        << listed.toStdString();
    ASSERT_NE(app->ActiveDocument(), nullptr);
    EXPECT_EQ(app->ActiveDocument()->GetManager().GetScriptLength(), 3);
    EXPECT_FALSE(QFile::exists(newer));
    EXPECT_FALSE(QFile::exists(damaged));
    EXPECT_TRUE(QFile::exists(running));
}

TEST_F(SharedAutosave, AFolderThatIsNotTheUsersOwnIsNeitherWrittenNorOffered) {
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    const struct {
        const char* name;
        bool link;
    } kCases[] = {{"open to everyone", false}, {"a symbolic link", true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // remove_all takes away a symbolic link itself and not what it points to, hence the
        // separate removal of the target.
        fs::remove_all(Folder().toStdString());
        fs::remove_all(elsewhere.toStdString());
        if (c.link) {
            fs::create_directories(elsewhere.toStdString());
            // This mode is compared at the end: a mode change on the folder's path would follow
            // the link and show up here.
            fs::permissions(elsewhere.toStdString(), fs::perms(0755));
            fs::create_directories(fs::path(Folder().toStdString()).parent_path());
            fs::create_directory_symlink(elsewhere.toStdString(), Folder().toStdString());
        } else {
            MakeFolder(fs::perms::all);
        }
        // Planted by someone else: it must not be offered.
        const QString planted = InFolder(QStringLiteral("mirastel-2147483646-1.mrproj"));
        Plant(planted, 1);
        auto app = MakeApp();
        QStringList shown;
        // A recovery dialog would block InitInstance; closing it by timer turns a hang into a name
        // in `shown`.
        CloseModalsFor(300, shown);
        ASSERT_EQ(app->InitInstance({QString::fromStdString(kMovie)}),
                  CMirastelApp::StartResult::Running);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(',').toStdString();
        app->Autosave()->SetQuietPeriod(0);
        app->ActiveDocument()->SetSelection(2, 5);
        app->OnCommand(HXAppCommand::kDelete);
        QLabel* pane = ProblemPane(*app);
        ASSERT_NE(pane, nullptr);
        // isHidden asks whether the label itself was hidden, so the answer does not depend on the
        // main window being on the screen.
        EXPECT_TRUE(WaitFor([&] { return !pane->isHidden() && pane->text().contains(Folder()); }))
            << pane->text().toStdString();
        // Leaves time for a late write to appear before the folder is listed.
        QTest::qWait(600);
        EXPECT_EQ(Projects(), QStringList{QFileInfo(planted).fileName()});
        EXPECT_TRUE(QFile::exists(planted));
        if (c.link) {
            EXPECT_EQ(fs::status(elsewhere.toStdString()).permissions(), fs::perms(0755));
        }
    }
    fs::remove_all(Folder().toStdString());
}

TEST_F(SharedAutosave, AFolderOfAnotherUserIsRefused) {
    // The owner check's input: a folder as another user's would be.
    struct stat status {};
    // Filled in by hand because giving a real folder to another user takes privileges. The type
    // and mode are those of a private folder, so the user id alone decides the answer.
    status.st_mode = S_IFDIR | 0700;
    status.st_uid = ::geteuid() + 1;
    EXPECT_EQ(HXPrivateFolderProblem(status, ::geteuid()), "belongs to another user");
    status.st_uid = ::geteuid();
    EXPECT_EQ(HXPrivateFolderProblem(status, ::geteuid()), "");

    MakeFolder();
    Plant(InFolder(QStringLiteral("mirastel-2147483646-1.mrproj")), 1);
    HXAutosave autosave(Folder());
    // Shows that the session is found under the right owner, so the empty list further on can only
    // come from the changed owner.
    ASSERT_EQ(autosave.LeftBehind().size(), 1);
    // The same mismatch from the other side: the folder stays the test's own and the expected
    // owner moves.
    autosave.SetFolderOwner(::geteuid() + 1);
    EXPECT_TRUE(autosave.LeftBehind().isEmpty());
    EXPECT_TRUE(autosave.Problem().contains(QStringLiteral("another user")))
        << autosave.Problem().toStdString();
}

TEST_F(SharedAutosave, AFailedWriteIsMadeAgainAndSaidUntilOneSucceeds) {
    auto app = MakeApp();
    ASSERT_EQ(app->InitInstance({QString::fromStdString(kMovie)}),
              CMirastelApp::StartResult::Running);
    HXAutosave& autosave = *app->Autosave();
    autosave.SetQuietPeriod(0);
    // The disk is full until the test frees it.
    std::atomic<bool> full = true;
    // Atomic, as is the flag, so the writer may run on another thread than the test.
    std::atomic<int> tries = 0;
    autosave.SetFileWriter([&](const std::string& path, std::string_view bytes) {
        ++tries;
        if (full) {
            // Set just before the false return, so that errno holds the reason when the caller
            // gets the failure.
            errno = ENOSPC;
            return false;
        }
        return HXWriteFileReplacing(
            path, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 0600u);
    });
    CMirastelDoc* document = app->ActiveDocument();
    document->SetSelection(2, 5);
    app->OnCommand(HXAppCommand::kDelete);
    QLabel* pane = ProblemPane(*app);
    ASSERT_NE(pane, nullptr);
    // A second try with no edit in between proves that the failed write is made again by itself.
    ASSERT_TRUE(WaitFor([&] { return !pane->isHidden() && tries >= 2; }));
    EXPECT_TRUE(pane->text().contains(QStringLiteral("not protected")))
        << pane->text().toStdString();
    const QString file = autosave.FileOf(document);
    EXPECT_FALSE(QFile::exists(file));
    // Space again: the change reaches the disk with no further edit, and the pane goes.
    full = false;
    // Entries gives -1 until the file can be loaded. Both conditions are polled together, so the
    // test does not depend on whether the file or the pane changes first.
    ASSERT_TRUE(WaitFor([&] { return Entries(file) == 1 && pane->isHidden(); }));
    EXPECT_EQ(fs::status(file.toStdString()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(autosave.Problem().isEmpty());
}

} // namespace
