// Closing the program while a long operation runs, and the Cancel of the shell's "Working"
// dialog: both stop the work they interrupt, leaving nothing half done.
#include <QDir>
#include <QLocalSocket>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CMirastelDoc.h"
#include "HXProgressDialog.h"
#include "HXResourceIds.h"
#include "HXShellServer.h"
#include "app_fixture.h"

namespace {
using namespace HXAppId;

const QString kMovie =
    QString::fromStdString(CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"));

class LongOperation : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("tmp")));
        const char* previous = std::getenv("TMPDIR");
        m_previousTmp = previous != nullptr ? previous : "";
        m_hadTmp = previous != nullptr;
        ::setenv("TMPDIR", TempPath("tmp").toUtf8().constData(), 1);
    }
    void TearDown() override {
        if (m_hadTmp) {
            ::setenv("TMPDIR", m_previousTmp.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        AppFixture::TearDown();
    }
    QStringList TemporaryFiles() const {
        return QDir(TempPath("tmp")).entryList(QDir::Files | QDir::Hidden);
    }

private:
    std::string m_previousTmp;
    bool m_hadTmp = false;
};

HXProgressDialog* OpenDialog(int id) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QString::number(id) && widget->isVisible()) {
            return dynamic_cast<HXProgressDialog*>(widget);
        }
    }
    return nullptr;
}

// A request to close while Render writes its file: the render stops as if cancelled and its
// file goes. Closing the window then closes the program as usual; a termination signal then
// ends it by the signal.
TEST_F(LongOperation, AQuitRequestCancelsARenderFirst) {
    struct Case {
        const char* name;
        int signal; // 0: the window's close
    };
    for (const Case& c : {Case{"window close", 0}, Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT},
                          Case{"SIGHUP", SIGHUP}}) {
        int endedBy = 0;
        HXAppOptions options = AppOptions();
        options.endBySignal = [&](int signal) { endedBy = signal; };
        auto app = std::make_unique<CMirastelApp>(options);
        ASSERT_EQ(app->InitInstance({kMovie}), CMirastelApp::StartResult::Running) << c.name;
        CMainFrame& frame = *app->MainFrame();
        ASSERT_EQ(frame.Children().size(), 1) << c.name;
        CMirastelDoc& document = frame.Children().front()->GetDocument();
        QSignalSpy quit(app.get(), &CMirastelApp::quitRequested);
        bool ownerDisabled = false;
        QTimer::singleShot(0, &frame, [&] {
            ownerDisabled = OpenDialog(kProgressDialog) != nullptr && !frame.isEnabled();
            if (c.signal == 0) {
                frame.close();
            } else {
                ::raise(c.signal);
            }
        });
        EXPECT_FALSE(document.Render(nullptr, true)) << c.name;
        EXPECT_TRUE(ownerDisabled) << c.name << ": the progress dialog holds the main window";
        EXPECT_TRUE(TemporaryFiles().isEmpty()) << c.name;
        EXPECT_TRUE(frame.isEnabled()) << c.name;
        if (c.signal == 0) {
            ASSERT_TRUE(WaitFor([&] { return quit.count() == 1; })) << c.name;
            EXPECT_TRUE(frame.Children().isEmpty()) << c.name;
        } else {
            ASSERT_TRUE(WaitFor([&] { return endedBy != 0; })) << c.name;
            EXPECT_EQ(endedBy, c.signal);
        }
    }
}

// Cancel ends the conversation there and then: the client is let go, the dialog closes and
// what the conversation had sent is not carried out.
TEST_F(LongOperation, CancelInTheWorkingDialogEndsTheConversationAtOnce) {
    auto app = MakeApp(true);
    ASSERT_EQ(app->InitInstance({"--dde"}), CMirastelApp::StartResult::Running);
    QSignalSpy received(app->ShellServer(), &HXShellServer::commandReceived);
    QLocalSocket client;
    client.connectToServer(SocketName());
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write(QStringLiteral("[open(\"%1\")]\n").arg(kMovie).toUtf8());
    client.flush();
    ASSERT_TRUE(WaitFor([&] { return received.count() == 1; }));
    HXProgressDialog* working = OpenDialog(kWorkingDialog);
    ASSERT_NE(working, nullptr);
    QTest::mouseClick(working->findChild<QPushButton*>(QString::number(kCancel)), Qt::LeftButton);
    EXPECT_EQ(app->ConversationCount(), 0);
    EXPECT_EQ(OpenDialog(kWorkingDialog), nullptr);
    EXPECT_TRUE(WaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 2000));
    QTest::qWait(200);
    EXPECT_TRUE(app->MainFrame()->Children().isEmpty());
}

} // namespace
