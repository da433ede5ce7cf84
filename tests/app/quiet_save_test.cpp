// What a save through FFmpeg's encoders prints: nothing, unless the developer asks.
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "CMirastelDoc.h"
#include "HXFilterRegistry.h"
#include "app_fixture.h"

namespace {

// Sends the process's standard error into a file while it lives.
class StderrCapture {
public:
    // Redirects the descriptor itself, so output that C libraries write to stderr is caught too.
    // The flush first sends text already buffered to the old target, and the copy in m_saved is
    // what Restore brings back.
    explicit StderrCapture(const QString& path) : m_path(path) {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int file = ::open(QFile::encodeName(path).constData(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~StderrCapture() { Restore(); }
    // A copy would hold the same saved descriptor, and both destructors would restore and close
    // it.
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture before reading, so the file is complete; what is printed later goes to the
    // real stderr. Empty when the file cannot be opened.
    QString Text() {
        Restore();
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    // Runs once: -1 marks the descriptor as given back, so the destructor does nothing after
    // Text().
    void Restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    QString m_path;
    int m_saved = -1;
};

class QuietSave : public AppFixture {};

TEST_F(QuietSave, AnMp4SavePrintsNothingWithoutTheDebugSwitch) {
    ::unsetenv("MIRASTEL_DEBUG");
    auto app = MakeApp();
    const QString movie =
        QString::fromStdString(CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"));
    ASSERT_EQ(app->InitInstance({movie}), CMirastelApp::StartResult::Running);
    CMirastelDoc* document = app->ActiveDocument();
    ASSERT_NE(document, nullptr);
    const std::string target = TempPath("out.mp4").toStdString();
    std::unique_ptr<HXExportFilter> filter = app->Registry()->CreateExportFilterForFile(target, 0);
    ASSERT_NE(filter, nullptr);

    // Begins only now, so that messages from starting the program and opening the movie do not
    // count.
    StderrCapture capture(TempPath("stderr.txt"));
    const bool saved =
        document->SaveToExistingFile(target, *filter, 0, document->GetFrameCount() - 1, 0xFFFFFFFF);
    const QString printed = capture.Text();
    ASSERT_TRUE(saved);
    // Silence proves something only if the encoder did write a file.
    EXPECT_GT(QFile(QString::fromStdString(target)).size(), 0);
    // FFmpeg's lines name their component and its address; the offscreen platform's own
    // warnings are not the program's.
    static const QRegularExpression ffmpegLine(QStringLiteral(R"(\[[\w-]+ @ 0x[0-9a-f]+\]|x264)"));
    EXPECT_FALSE(printed.contains(ffmpegLine)) << printed.toStdString();
}

} // namespace
