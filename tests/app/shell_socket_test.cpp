// The single-instance socket on a shared machine: whose socket it is, what stands at its path,
// and clients that stay connected.
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CMirastelDoc.h"
#include "HXShellServer.h"
#include "app_fixture.h"
#include "shell_test_support.h"

namespace {

// Another user, as far as the checks can tell: they compare against this id.
const uid_t kSomebodyElse = ::getuid() + 1;

class ShellSocket : public AppFixture {
protected:
    QString Movie() const {
        return QString::fromStdString(
            CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"));
    }
};

// The refusal is made by naming another user as the expected owner, while the socket really
// belongs to this one. The last Send differs only in leaving that user out, so its success shows
// that the id caused the refusal and not a dead server.
TEST_F(ShellSocket, NothingIsHandedToASocketOfAnotherUser) {
    HXShellServer server;
    ASSERT_TRUE(server.Listen(SocketName()));
    QSignalSpy started(&server, &HXShellServer::conversationStarted);
    EXPECT_FALSE(HXShellServer::Send(SocketName(), {"[open(\"/secret\")]"}, 500, kSomebodyElse));
    // Lets the server take up a connection, had one been made; without it the count would be zero
    // in either case.
    QCoreApplication::processEvents();
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(HXShellServer::Send(SocketName(), {"[open(\"/mine\")]"}, 500));
}

TEST_F(ShellSocket, AClientOfAnotherUserIsNotListenedTo) {
    HXShellServer server;
    ASSERT_TRUE(server.Listen(SocketName()));
    // Set after Listen, so the socket itself is set up as the user's own and only the arriving
    // client fails the comparison.
    server.SetOwner(kSomebodyElse);
    QSignalSpy started(&server, &HXShellServer::conversationStarted);
    QLocalSocket client;
    client.connectToServer(SocketName());
    // The connection succeeds at first: the server turns the client away only when it takes it up
    // in the event loop, which WaitFor below keeps running.
    ASSERT_TRUE(client.waitForConnected(1000));
    client.write("[open(\"/planted\")]\n");
    client.flush();
    EXPECT_TRUE(WaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 2000));
    EXPECT_EQ(started.count(), 0);
}

TEST_F(ShellSocket, OnlyASocketOfTheUsersIsTakenOver) {
    struct Case {
        const char* what;
        std::function<bool(const QString&)> make;
        uid_t owner;
    };
    // Each entry has a single ground for refusal. The first three belong to the user but are not
    // sockets themselves; the last is a genuine leftover socket and differs only in its owner.
    const std::vector<Case> cases = {
        {"a regular file",
         [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("keep") == 4;
         },
         ::getuid()},
        {"a folder", [](const QString& path) { return QDir().mkdir(path); }, ::getuid()},
        {"a link to a socket",
         [this](const QString& path) {
             // The target is a socket that could be taken over, so the case fails if the link is
             // followed instead of looked at.
             return LeaveSocketBehind(TempPath("real.socket")) &&
                    QFile::link(TempPath("real.socket"), path);
         },
         ::getuid()},
        {"another user's socket", [](const QString& path) { return LeaveSocketBehind(path); },
         kSomebodyElse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The distance from the start of the vector is the index, giving "taken-0" to "taken-3".
        // It needs `c` to be a reference into the vector, not a copy.
        const QString path = TempPath(QStringLiteral("taken-%1").arg(&c - cases.data()));
        ASSERT_TRUE(c.make(path));
        struct stat before {};
        // lstat describes a link and not its target, so a replaced link would be noticed too.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
        HXShellServer server;
        server.SetOwner(c.owner);
        EXPECT_FALSE(server.Listen(path));
        EXPECT_TRUE(server.Refusal().contains(path)) << server.Refusal().toStdString();
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        // The same inode and mode show that the file was neither removed and made again nor given
        // other permissions.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

TEST_F(ShellSocket, WithoutARuntimeFolderTheSocketGoesIntoAPrivateFolder) {
    const QString tmp = TempPath("tmp");
    ASSERT_TRUE(QDir().mkdir(tmp));
    // Without this variable the name has to come from the temporary folder, which is pointed at
    // one of the test's own. User 1000 would get "mirastel-1000" in it.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", tmp.toUtf8());
    const QString folder = tmp + QStringLiteral("/mirastel-%1").arg(::getuid());

    QString problem;
    const QString name = HXShellServer::DefaultName(&problem);
    EXPECT_EQ(name, folder + "/mirastel.socket");
    EXPECT_TRUE(problem.isEmpty());
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits and leaves the permissions: everything for the user,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder there of somebody else's, or one others may enter, is not used.
    EXPECT_TRUE(HXShellServer::DefaultName(&problem, kSomebodyElse).isEmpty());
    EXPECT_TRUE(problem.contains("another user")) << problem.toStdString();
    // The folder is now the user's but open to all, so the permissions alone are the reason, and
    // the message quotes them.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    EXPECT_TRUE(HXShellServer::DefaultName(&problem).isEmpty());
    EXPECT_TRUE(problem.contains("0777")) << problem.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    qunsetenv("TMPDIR");
}

TEST_F(ShellSocket, AStartThatCannotUseTheSocketSaysSoAndKeepsItsFiles) {
    // A folder at the socket's path makes listening impossible. The program must still start,
    // without a server, and open its movie itself.
    ASSERT_TRUE(QDir().mkdir(SocketName()));
    // Ready before InitInstance, because the message appears during the start.
    QStringList& messages = AnswerMessagesWithOk();
    auto app = MakeApp(true);
    ASSERT_EQ(app->InitInstance({Movie()}), CMirastelApp::StartResult::Running);
    EXPECT_EQ(app->ShellServer(), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(SocketName()));
    ASSERT_EQ(app->MainFrame()->Children().size(), 1);
    EXPECT_TRUE(QFileInfo(SocketName()).isDir());
}

TEST_F(ShellSocket, AnIdleClientHoldsNeitherTheOthersNorTheProgram) {
    auto app = MakeApp(true);
    ASSERT_EQ(app->InitInstance({"--dde"}), CMirastelApp::StartResult::Running);
    ASSERT_NE(app->ShellServer(), nullptr);
    app->ShellServer()->SetConversationTimeout(1500);
    QLocalSocket idle;
    idle.connectToServer(SocketName());
    ASSERT_TRUE(idle.waitForConnected(1000));
    // The idle client must be counted as a conversation before the second start, or the test would
    // not show that the two overlap.
    ASSERT_TRUE(WaitFor([&] { return app->ConversationCount() == 1; }));

    // Another start is served while the first client says nothing.
    auto second = MakeApp(true);
    EXPECT_EQ(second->InitInstance({Movie()}), CMirastelApp::StartResult::HandedOver);
    // This limit is shorter than the conversation timeout of 1500 ms, so the movie cannot owe its
    // opening to the idle client being dropped first.
    ASSERT_TRUE(WaitFor([&] { return app->MainFrame()->Children().size() == 1; }, 1000));
    EXPECT_EQ(idle.state(), QLocalSocket::ConnectedState);

    // And the silent one is let go after a while.
    ASSERT_TRUE(WaitFor([&] { return app->ConversationCount() == 0; }, 3000));
    EXPECT_TRUE(WaitFor([&] { return idle.state() == QLocalSocket::UnconnectedState; }, 1000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
