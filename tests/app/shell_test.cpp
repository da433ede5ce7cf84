// Commands from the shell through the per-user socket, their queue, and the desktop entry.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CMirastelDoc.h"
#include "HXShellCommandQueue.h"
#include "HXShellRegistration.h"
#include "HXShellServer.h"
#include "app_fixture.h"
#include "fifo_watch.h"
#include "shell_test_support.h"

namespace {

class Shell : public AppFixture {
protected:
    // The copies have the same picture and differ only in name, which is what the sorting goes by.
    QString Still(const QString& name) {
        const QString path = TempPath(name);
        QFile::copy(QStringLiteral(MIRASTEL_CORPUS_DIR "/images/im_bmp3-24_64x48_grad.bmp"), path);
        return path;
    }
    // Command("open", "/m/a.avi") gives [open("/m/a.avi")], the form the queue reads.
    static QString Command(const char* verb, const QString& file) {
        return QStringLiteral("[%1(\"%2\")]").arg(QLatin1String(verb), file);
    }
};

// The first three builds are held until the open arrives and then run as one, sorted a, b, C; a
// plain character order would put C first. The print leaves no trace, the edit runs the open
// action, and the last build, with no command after it, is run when the queue ends.
TEST_F(Shell, BuildsCollectUntilAnotherCommandAndSortWithoutRegardToCase) {
    HXShellCommandQueue queue;
    for (const char* command :
         {"[build(\"/s/b.bmp\")]", "[build(\"/s/C.bmp\")]", "[build(\"/s/a.bmp\")]",
          "[open(\"/m/movie.avi\")]", "[print(\"/m/x\")]", "[edit(\"/m/e.avi\")]",
          "[build(\"/s/z.bmp\")]"}) {
        queue.Add(QString::fromLatin1(command));
    }
    QStringList done;
    HXShellCommandQueue::Actions actions;
    actions.open = [&](const QString& path) { done << "open " + path; };
    actions.build = [&](const QStringList& stills) { done << "build " + stills.join(','); };
    queue.Run(actions);
    EXPECT_EQ(done, (QStringList{"build /s/a.bmp,/s/b.bmp,/s/C.bmp", "open /m/movie.avi",
                                 "open /m/e.avi", "build /s/z.bmp"}));
    EXPECT_TRUE(queue.IsEmpty());
}

TEST_F(Shell, LongMessagesAreCutNeverTrusted) {
    HXShellServer server;
    ASSERT_TRUE(server.Listen(SocketName()));
    QStringList received;
    QObject::connect(&server, &HXShellServer::commandReceived,
                     [&](const QString& command) { received << command; });
    QSignalSpy ended(&server, &HXShellServer::conversationEnded);
    // The command has 7 characters before the path and 3 after it, 5010 in all, which is over the
    // limit.
    const QString longOne = "[open(\"" + QString(5000, 'x') + "\")]";
    ASSERT_TRUE(HXShellServer::Send(SocketName(), {longOne, "[open(\"/short\")]"}));
    ASSERT_TRUE(WaitFor([&] { return ended.count() == 1; }));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].size(), HXShellCommandQueue::kMaxCommand);
    EXPECT_TRUE(received[0].startsWith("[open(\"xxx"));
    // The rest of the long line is dropped up to its newline and not taken for a command of its
    // own, so the next one arrives whole.
    EXPECT_EQ(received[1], "[open(\"/short\")]");
    HXShellCommandQueue queue;
    queue.Add(longOne);
    QString opened;
    queue.Run({[&](const QString& path) { opened = path; }, {}});
    // The cut removes the closing quote and brackets, yet the command still runs, with whatever
    // follows the 7 characters of [open(" as its path.
    EXPECT_EQ(opened.size(), HXShellCommandQueue::kMaxCommand - 7);
}

TEST_F(Shell, ASocketLeftBehindIsReplacedAndALiveOneIsNot) {
    // A file that nobody listens on may be replaced, which is what lets the program start again
    // after it was killed.
    ASSERT_TRUE(LeaveSocketBehind(SocketName()));
    HXShellServer first;
    EXPECT_TRUE(first.Listen(SocketName()));
    HXShellServer second;
    EXPECT_FALSE(second.Listen(SocketName()));
    // A live server is not an error: the empty text tells it apart from a path that cannot be
    // used, for which Refusal names the path.
    EXPECT_TRUE(second.Refusal().isEmpty());
    EXPECT_TRUE(QFileInfo(SocketName()).exists());
    // Only the user may connect.
    EXPECT_EQ(QFileInfo(SocketName()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(Shell, ThreeBuildsAndAnOpenMakeOneSortedMovieWhenTheConversationEnds) {
    auto app = MakeApp(true);
    ASSERT_EQ(app->InitInstance({"--dde"}), CMirastelApp::StartResult::Running);
    ASSERT_NE(app->ShellServer(), nullptr);
    const QString movie =
        QString::fromStdString(CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"));
    // Counts the commands as the server receives them, so the checks below run when all four are
    // in and the client is still connected.
    QSignalSpy received(app->ShellServer(), &HXShellServer::commandReceived);
    QLocalSocket client;
    client.connectToServer(SocketName());
    ASSERT_TRUE(client.waitForConnected(2000));
    for (const QString& command :
         {Command("build", Still("b.bmp")), Command("build", Still("C.bmp")),
          Command("build", Still("a.bmp")), Command("open", movie)}) {
        // The newline ends a command; several may arrive in one read.
        client.write(command.toUtf8() + '\n');
    }
    client.flush();
    ASSERT_TRUE(WaitFor([&] { return received.count() == 4; }));
    EXPECT_EQ(app->ConversationCount(), 1);
    // Nothing opens while the conversation lasts, since a further build could still belong to the
    // same movie. Disconnecting is what sets the queue going.
    EXPECT_TRUE(app->MainFrame()->Children().isEmpty());
    client.disconnectFromServer();
    ASSERT_TRUE(WaitFor([&] { return app->MainFrame()->Children().size() == 2; }));
    const QList<CChildFrame*> children = app->MainFrame()->Children();
    // The title names the first and last still in sorted order, not in the order b, C, a in which
    // they were sent.
    EXPECT_EQ(children[0]->GetDocument().GetTitle(), "a.bmp ... C.bmp");
    EXPECT_EQ(children[0]->GetDocument().GetFrameCount(), 3);
    const MRPMOVIEINFO* info = children[0]->GetDocument().GetManager().GetCurrentMovieInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->frameDuration, 66666u);
    // The built movie comes first and the opened one second, as the commands came.
    EXPECT_EQ(children[1]->GetDocument().GetPathName(), movie.toStdString());
    EXPECT_EQ(app->ConversationCount(), 0);
}

TEST_F(Shell, ASecondStartHandsItsFileToTheRunningOne) {
    auto app = MakeApp(true);
    ASSERT_EQ(app->InitInstance({"--dde"}), CMirastelApp::StartResult::Running);
    const QString movie =
        QString::fromStdString(CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"));
    // Both program objects live in this process. The second only passes its file on, and the first
    // opens it once WaitFor runs the event loop.
    auto second = MakeApp(true);
    EXPECT_EQ(second->InitInstance({movie}), CMirastelApp::StartResult::HandedOver);
    ASSERT_TRUE(WaitFor([&] { return app->MainFrame()->Children().size() == 1; }));
    EXPECT_EQ(app->MainFrame()->Children()[0]->GetDocument().GetPathName(), movie.toStdString());
}

TEST_F(Shell, TheDesktopEntryIsWrittenOnlyWhenItChanges) {
    const QString data = TempPath("data");
    const QString config = TempPath("config");
    QDir().mkpath(config);
    QFile apps(config + "/mimeapps.list");
    ASSERT_TRUE(apps.open(QIODevice::WriteOnly));
    apps.write("[Default Applications]\napplication/x-mirastel-zzz=other.desktop\n");
    apps.close();
    HXShellRegistration registration("/opt/mirastel/bin/mirastel", data, config);
    // The last extension holds a path step and must not reach the desktop entry. "zzz" has no
    // common type, so it is given one under the program's name.
    const QList<HXFileTypeRecord> types{
        {"avi", "AVI Movie"}, {"zzz", "Odd Format"}, {"../x", "Bad"}};
    const QStringList mimes = registration.Register(types);
    EXPECT_TRUE(mimes.contains("application/x-mirastel-zzz"));
    // Reported although no record names bmp: the stills that build accepts are registered as well.
    EXPECT_TRUE(mimes.contains("image/bmp"));
    QFile entry(registration.DesktopEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    entry.close();
    EXPECT_TRUE(text.contains("Exec=\"/opt/mirastel/bin/mirastel\" %F\n"));
    EXPECT_TRUE(text.contains("Actions=open;edit;build;\n"));
    EXPECT_TRUE(text.contains(
        "[Desktop Action build]\nName=Build\nExec=\"/opt/mirastel/bin/mirastel\" --build %F\n"));
    EXPECT_FALSE(text.contains("../x"));
    EXPECT_TRUE(QFile::exists(data + "/mime/packages/mirastel-zzz.xml"));

    // Unchanged content is left alone, so the file keeps its old time.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    // setFileTime needs an open file, and ReadWrite opens it without emptying it, as WriteOnly
    // would.
    ASSERT_TRUE(entry.open(QIODevice::ReadWrite));
    ASSERT_TRUE(entry.setFileTime(old, QFileDevice::FileModificationTime));
    entry.close();
    registration.Register(types);
    EXPECT_EQ(QFileInfo(registration.DesktopEntryPath()).lastModified().toSecsSinceEpoch(),
              old.toSecsSinceEpoch());

    // A damaged entry is replaced; another program's default handler stays.
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    entry.write("\xff\xfe garbage");
    entry.close();
    registration.Register(types);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The text must equal that of the first registration, so the entry depends only on the program
    // path and the types.
    EXPECT_EQ(QString::fromUtf8(entry.readAll()), text);
    ASSERT_TRUE(apps.open(QIODevice::ReadOnly));
    const QString defaults = QString::fromUtf8(apps.readAll());
    // The other program was entered as the default before the first Register and must still be
    // there after three of them.
    EXPECT_TRUE(defaults.contains("application/x-mirastel-zzz=other.desktop"));
    EXPECT_FALSE(defaults.contains("application/x-mirastel-zzz=mirastel.desktop"));
}

// A pipe handed over from the shell is refused with a message; the window thread never waits
// on it.
TEST_F(Shell, APipeHandedOverIsRefusedWithoutWaiting) {
    // The name ends like a movie's, so only the kind of file can give it away. Opening a pipe for
    // reading normally blocks until someone writes to it, which would freeze the window.
    const FifoWatch pipe(TempPath("pipe.avi").toStdString());
    ASSERT_TRUE(pipe.Made());
    const QString name = QString::fromStdString(pipe.Path().string());
    auto app = MakeApp(true);
    ASSERT_EQ(app->InitInstance({"--dde"}), CMirastelApp::StartResult::Running);
    // Set up before the command is sent, since the refusal is a modal message that someone has to
    // answer.
    QStringList& messages = AnswerMessagesWithOk();
    EXPECT_TRUE(pipe.RunsWithoutWaiting([&] {
        ASSERT_TRUE(HXShellServer::Send(SocketName(), {Command("open", name)}));
        ASSERT_TRUE(WaitFor([&] { return !messages.isEmpty(); }));
    }));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Mirastel cannot open the file '" + name + "'."));
    EXPECT_TRUE(app->MainFrame()->Children().isEmpty());
}

} // namespace
