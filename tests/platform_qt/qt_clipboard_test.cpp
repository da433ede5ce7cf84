// The system clipboard as the editor uses it, on the offscreen platform, whose clipboard
// lives in the process: what is set is what is read back.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <memory>
#include <optional>
#include <thread>

#include "HXMovieMimeData.h"
#include "HXQtClipboard.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;

// A process may have only one application object, so it is made on the first call and shared by
// the tests. Qt keeps references to argc and argv for as long as the application lives, which is
// why they are static.
QGuiApplication& Application() {
    static int argc = 1;
    static char name[] = "platform_qt_clipboard_tests";
    static char* argv[] = {name, nullptr};
    // Left alive until the process ends: Qt must not be torn down by static destructors.
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    return *application;
}

QClipboard& SystemClipboard() {
    // The clipboard belongs to the application, so that has to exist before clipboard() is called.
    Application();
    return *QGuiApplication::clipboard();
}

// What another program would offer: the given URLs, with or without the movie type.
void PutForeignData(const QList<QUrl>& urls, bool movieType) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    if (movieType) {
        data->setData(QString::fromLatin1(HXMovieMimeData::kMovieType), QByteArray("RIFF"));
    }
    // setMimeData takes ownership of the object, so the unique_ptr has to let go of it.
    SystemClipboard().setMimeData(data.release());
}

qsizetype UrlsOnClipboard() {
    const QMimeData* data = SystemClipboard().mimeData();
    // mimeData may return null; that counts as no URLs.
    return data != nullptr ? data->urls().size() : 0;
}

QUrl UrlOf(const fs::path& file) {
    return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}

// All tests of the process share one clipboard. Clearing it on both sides keeps what one test
// leaves behind from being taken for a movie in the next.
class QtClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        SystemClipboard().clear();
    }
    void TearDown() override { SystemClipboard().clear(); }

    TestFolder folder;
};

TEST_F(QtClipboardTest, AMovieGoesOnTheSystemClipboardAsAFileOfTheMovieType) {
    const fs::path movie = folder.MakeFile("clip.avi", "RIFF....AVI ");
    HXQtClipboard clipboard;
    EXPECT_FALSE(clipboard.HasMovie());
    // The second argument says whether the clipboard owns the file and deletes it later; here it
    // stays the test's file.
    ASSERT_TRUE(clipboard.PutMovieFile(movie, false));
    EXPECT_EQ(clipboard.GetMovieFile(), std::optional<fs::path>(movie));

    const QMimeData* data = SystemClipboard().mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/uri-list")));
    EXPECT_TRUE(data->hasFormat(QString::fromLatin1(HXMovieMimeData::kMovieType)));
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().front(), UrlOf(movie));
    // Programs that ask for the movie itself get the file's bytes.
    EXPECT_EQ(data->data(QString::fromLatin1(HXMovieMimeData::kMovieType)),
              QByteArray("RIFF....AVI "));
}

// Walks one clipboard object through each way of giving up a file: replaced by another, emptied,
// and destroyed. Only files put with true may be deleted.
TEST_F(QtClipboardTest, OwnedFilesGoWhenReplacedEmptiedOrDestroyedBorrowedOnesStay) {
    const fs::path owned = folder.MakeFile("owned.avi", "a");
    const fs::path borrowed = folder.MakeFile("borrowed.avi", "b");
    const fs::path last = folder.MakeFile("last.avi", "c");
    {
        HXQtClipboard clipboard;
        // A missing file and an empty path are refused even when ownership is offered.
        EXPECT_FALSE(clipboard.PutMovieFile(folder.Path() / "missing.avi", true));
        EXPECT_FALSE(clipboard.PutMovieFile({}, true));
        ASSERT_TRUE(clipboard.PutMovieFile(owned, true));
        // Putting the same file again keeps it.
        ASSERT_TRUE(clipboard.PutMovieFile(owned, true));
        EXPECT_TRUE(fs::exists(owned));
        ASSERT_TRUE(clipboard.PutMovieFile(borrowed, false));
        // Replacing the movie deletes the owned file at once, without waiting for Empty or the
        // destructor.
        EXPECT_FALSE(fs::exists(owned));
        EXPECT_EQ(clipboard.GetMovieFile(), std::optional<fs::path>(borrowed));
        clipboard.Empty();
        EXPECT_FALSE(clipboard.HasMovie());
        EXPECT_EQ(UrlsOnClipboard(), 0);
        // Empty takes the borrowed file off the clipboard but leaves it on disk.
        EXPECT_TRUE(fs::exists(borrowed));
        // Still on the clipboard when the scope ends, so the destructor has to clean up.
        ASSERT_TRUE(clipboard.PutMovieFile(last, true));
    }
    EXPECT_FALSE(fs::exists(last)) << "the clipboard's own file goes with it";
    EXPECT_EQ(UrlsOnClipboard(), 0) << "and so does its movie";
    EXPECT_TRUE(fs::exists(borrowed));
}

TEST_F(QtClipboardTest, AFileThatDisappearsIsNoLongerAMovie) {
    const fs::path movie = folder.MakeFile("gone.avi", "x");
    HXQtClipboard clipboard;
    ASSERT_TRUE(clipboard.PutMovieFile(movie, false));
    // The URL is still on the clipboard at this point, so HasMovie has to look at the disk and not
    // just at what was put.
    fs::remove(movie);
    EXPECT_FALSE(clipboard.HasMovie());
}

TEST_F(QtClipboardTest, ARelativeNameIsPutAsAnAbsoluteUrl) {
    folder.MakeFile("relative.avi", "x");
    // The current folder belongs to the whole process. It is put back before the first assertion,
    // since a failed ASSERT leaves the test and later tests would run in the wrong folder.
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    HXQtClipboard clipboard;
    const bool put = clipboard.PutMovieFile("relative.avi", false);
    fs::current_path(previous);
    ASSERT_TRUE(put);
    // The name has to be resolved when the movie is put: by now the current folder is a different
    // one, yet the URL must still lead to the file.
    EXPECT_EQ(SystemClipboard().mimeData()->urls().front(), UrlOf(folder.Path() / "relative.avi"));
    EXPECT_EQ(clipboard.GetMovieFile(), std::optional<fs::path>(folder.Path() / "relative.avi"));
}

TEST_F(QtClipboardTest, AnotherProgramsMovieIsTakenOnlyWhenItIsOneLocalFileOfTheMovieType) {
    const fs::path movie = folder.MakeFile("theirs.avi", "x");
    const fs::path other = folder.MakeFile("other.avi", "y");
    HXQtClipboard clipboard;

    // The accepted case comes first, so the refusals below cannot pass merely because foreign data
    // is never taken.
    PutForeignData({UrlOf(movie)}, true);
    EXPECT_EQ(clipboard.GetMovieFile(), std::optional<fs::path>(movie));

    struct Case {
        const char* what;
        QList<QUrl> urls;
        bool movieType;
    };
    // All but the first entry carry the movie type, so it is the number or kind of URLs that must
    // cause the refusal. The folder exists on disk, which shows that existing is not enough.
    const Case refused[] = {
        {"a file copied without the movie type", {UrlOf(movie)}, false},
        {"two files", {UrlOf(movie), UrlOf(other)}, true},
        {"a remote file", {QUrl(QStringLiteral("https://example.com/a.avi"))}, true},
        {"a missing file", {UrlOf(folder.Path() / "missing.avi")}, true},
        {"a folder", {UrlOf(folder.Path())}, true},
        {"no file", {}, true},
    };
    for (const Case& c : refused) {
        PutForeignData(c.urls, c.movieType);
        EXPECT_FALSE(clipboard.HasMovie()) << c.what;
    }
}

TEST_F(QtClipboardTest, EmptyLeavesAnotherProgramsDataButStillDropsTheOwnedFile) {
    const fs::path owned = folder.MakeFile("owned.avi", "a");
    const fs::path theirs = folder.MakeFile("theirs.avi", "b");
    HXQtClipboard clipboard;
    ASSERT_TRUE(clipboard.PutMovieFile(owned, true));
    // Another program takes over the clipboard while this object still owns a file. The new movie
    // is what gets read, but the owned file is not deleted yet.
    PutForeignData({UrlOf(theirs)}, true);
    EXPECT_EQ(clipboard.GetMovieFile(), std::optional<fs::path>(theirs));
    EXPECT_TRUE(fs::exists(owned)) << "kept until this clipboard is emptied";
    // Emptying has two separate effects here: the owned file is deleted, while the data on the
    // clipboard stays because it is not this object's own.
    clipboard.Empty();
    EXPECT_FALSE(fs::exists(owned));
    EXPECT_TRUE(fs::exists(theirs));
    EXPECT_EQ(clipboard.GetMovieFile(), std::optional<fs::path>(theirs));
}

TEST_F(QtClipboardTest, OtherThreadsAreRefused) {
    const fs::path movie = folder.MakeFile("clip.avi", "x");
    HXQtClipboard clipboard;
    ASSERT_TRUE(clipboard.PutMovieFile(movie, false));
    // Both start as true, so a false afterwards can only come from the calls in the worker.
    bool put = true;
    bool has = true;
    std::thread worker([&] {
        has = clipboard.HasMovie();
        put = clipboard.PutMovieFile(movie, false);
    });
    worker.join();
    EXPECT_FALSE(has);
    EXPECT_FALSE(put);
    // The refused calls must not have disturbed the movie, which is still there for the thread
    // that put it.
    EXPECT_TRUE(clipboard.HasMovie());
}

TEST_F(QtClipboardTest, AHugeMovieIsNamedButNotHandedOutAsBytes) {
    const fs::path movie = folder.MakeFile("huge.avi", "");
    // Sparse: the size is there without the disk space.
    fs::resize_file(movie, static_cast<std::uintmax_t>(HXMovieMimeData::kMaxMovieBytes) + 1);
    HXQtClipboard clipboard;
    ASSERT_TRUE(clipboard.PutMovieFile(movie, false));
    const QMimeData* data = SystemClipboard().mimeData();
    EXPECT_EQ(data->urls().front(), UrlOf(movie));
    // Asking for the bytes gives an empty array, so a program that wants this movie has to open it
    // through the URL.
    EXPECT_TRUE(data->data(QString::fromLatin1(HXMovieMimeData::kMovieType)).isEmpty());
}

} // namespace
