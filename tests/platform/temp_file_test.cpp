/*
 * Exercises temporary files on a real file system, along with the lookup of the temporary folder
 * and the free-space query. Each test runs with $TMPDIR pointing at a fresh folder, so files made
 * without an explicit folder land there and go away with it. The tests follow a file from creation
 * through moving, releasing and destruction, and try paths that do not exist.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "HXDiskSpace.h"
#include "HXTempFile.h"

namespace {

namespace fs = std::filesystem;

// A private folder as $TMPDIR for the length of a test.
class TempFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/mrp-tempfile-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
        const char* previous = std::getenv("TMPDIR");
        m_hadPrevious = previous != nullptr;
        if (m_hadPrevious) {
            // Copied before setenv runs, because changing the variable may invalidate the pointer
            // getenv returned.
            m_previous = previous;
        }
        ::setenv("TMPDIR", m_folder.c_str(), 1);
    }
    void TearDown() override {
        if (m_hadPrevious) {
            ::setenv("TMPDIR", m_previous.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        fs::remove_all(m_folder);
    }

    fs::path m_folder;
    std::string m_previous;
    bool m_hadPrevious = false;
};

TEST_F(TempFileTest, CreatesPrivateFileWithPrefixAndExtensionInTmpdir) {
    HXTempFile file = HXTempFile::Create(".avi");
    ASSERT_TRUE(file.IsValid());
    EXPECT_EQ(file.Path().parent_path(), m_folder);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(file.Path().filename().string().rfind("MRP", 0), 0u);
    EXPECT_EQ(file.Path().extension(), ".avi");
    struct stat info {};
    ASSERT_EQ(::stat(file.Path().c_str(), &info), 0);
    // The mask drops the file-type bits; 0600 is read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(::write(file.Descriptor(), "x", 1), 1);
}

TEST_F(TempFileTest, ExtensionWithoutDotAndTwoFilesGetDistinctNames) {
    HXTempFile a = HXTempFile::Create("wav");
    HXTempFile b = HXTempFile::Create("wav");
    ASSERT_TRUE(a.IsValid() && b.IsValid());
    EXPECT_EQ(a.Path().extension(), ".wav");
    EXPECT_NE(a.Path(), b.Path());
}

TEST_F(TempFileTest, OwnerDeletesUnlessReleased) {
    fs::path kept;
    fs::path dropped;
    {
        HXTempFile first = HXTempFile::Create(".bmp");
        HXTempFile second = HXTempFile::Create(".bmp");
        dropped = first.Path();
        // Release hands over the path and leaves the object invalid, so the end of the scope must
        // not delete this file.
        kept = second.Release();
        EXPECT_FALSE(second.IsValid());
        // Ownership moves along: the file must still go exactly when the scope ends, through the
        // new owner.
        HXTempFile moved = std::move(first);
        EXPECT_EQ(moved.Path(), dropped);
    }
    EXPECT_FALSE(fs::exists(dropped));
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(TempFileTest, CreatesBesideTargetAndRefusesExtensionsThatNameAPlace) {
    const fs::path target = m_folder / "sub" / "movie.avi";
    fs::create_directories(target.parent_path());
    HXTempFile beside = HXTempFile::CreateBeside(target, ".avi");
    ASSERT_TRUE(beside.IsValid());
    EXPECT_EQ(beside.Path().parent_path(), target.parent_path());

    // An extension with slashes would put the file outside the chosen folder, so nothing is
    // created.
    EXPECT_FALSE(HXTempFile::Create("/../../etc/x").IsValid());
    EXPECT_FALSE(HXTempFile::Create(".avi", m_folder / "missing").IsValid());
}

TEST_F(TempFileTest, UnsetOrMissingTmpdirFallsBackToTmp) {
    ::setenv("TMPDIR", (m_folder / "missing").c_str(), 1);
    EXPECT_EQ(TempDirectory(), fs::path("/tmp"));
    ::unsetenv("TMPDIR");
    EXPECT_EQ(TempDirectory(), fs::path("/tmp"));
}

TEST_F(TempFileTest, FreeSpaceIsKnownForExistingPathsOnly) {
    const auto space = FreeDiskSpace(m_folder);
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(*space, 0u);
    EXPECT_FALSE(FreeDiskSpace(m_folder / "missing" / "deeper").has_value());
}

} // namespace
