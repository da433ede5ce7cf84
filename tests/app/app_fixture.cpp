/*
 * Gives each test a throwaway home directory and lets it run the Qt event loop by hand. SetUp
 * points the XDG folders into that directory, so an application has to be made after it. The
 * message answering is shared by the whole process: a timer closes message boxes and fills two
 * lists that tests read by reference, and TearDown stops the timer but leaves the lists as they
 * are until the next AnswerMessagesWithOk.
 */
#include "app_fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <QElapsedTimer>

#include <filesystem>

#include "HXAutosave.h"

namespace {
QTimer* g_answering = nullptr;
QStringList g_messages;
QStringList g_captions;
} // namespace

void AppFixture::SetUp() {
    TestApplication();
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
}

void AppFixture::TearDown() {
    StopAnsweringMessages();
}

HXAppOptions AppFixture::AppOptions(bool withSocket) {
    HXAppOptions options;
    options.pluginFolder = PluginFolder();
    options.socketName = withSocket ? SocketName() : QStringLiteral("-");
    options.registerShell = false;
    options.settings = &settings;
    return options;
}

std::unique_ptr<CMirastelApp> AppFixture::MakeApp(bool withSocket) {
    return std::make_unique<CMirastelApp>(AppOptions(withSocket));
}

// Moves the autosave folder's entries aside while the application is destroyed, so that an orderly
// shutdown cannot delete them, then puts them back. The folder has to exist, as directory_iterator
// throws otherwise.
void AppFixture::Crash(std::unique_ptr<CMirastelApp>& app) const {
    namespace fs = std::filesystem;
    const fs::path folder = HXAutosave::DefaultFolder().toStdString();
    const fs::path aside = home.filePath(QStringLiteral("aside")).toStdString();
    fs::create_directories(aside);
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::rename(entry.path(), aside / entry.path().filename());
    }
    app.reset();
    for (const auto& entry : fs::directory_iterator(aside)) {
        fs::rename(entry.path(), folder / entry.path().filename());
    }
}

QString AppFixture::SocketName() const {
    return home.filePath(QStringLiteral("test.socket"));
}

QString AppFixture::TempPath(const QString& name) const {
    return home.filePath(name);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that comes true in the last round of events
    // still counts.
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QStringList& AnswerMessagesWithOk() {
    g_messages.clear();
    g_captions.clear();
    if (g_answering == nullptr) {
        g_answering = new QTimer;
        QObject::connect(g_answering, &QTimer::timeout, [] {
            // A modal box runs its own event loop, so this timer fires while the code that opened
            // the box is still blocked. Other modal dialogs fail the cast and stay open.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                g_messages << box->text();
                g_captions << box->windowTitle();
                box->done(QMessageBox::Ok);
            }
        });
    }
    g_answering->start(10);
    return g_messages;
}

const QStringList& AnsweredCaptions() {
    return g_captions;
}

void StopAnsweringMessages() {
    if (g_answering != nullptr) {
        g_answering->stop();
    }
}

std::string CorpusMovie(const char* name) {
    return std::string(MIRASTEL_CORPUS_DIR) + "/movies/" + name;
}

QString PluginFolder() {
    return QStringLiteral(MIRASTEL_BINARY_DIR "/bin/filters");
}
