// Saves that replace a file: the temporary file's name and mode, symbolic links, and the order
// in which the new file reaches the disk and the target's name.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "HXReplacingFile.h"
#include "sync_recorder.h"

namespace {

namespace fs = std::filesystem;

class ReplacingFileTest : public ::testing::Test {
protected:
    // ASSERT_NE returns from SetUp at once on failure, so folder is assigned only after mkdtemp
    // has made the directory.
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/mrp-replacing-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Put(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // stat follows symbolic links, so this is the mode of the file at the end of the chain. A
    // missing file gives 0, which matches none of the literal modes expected below.
    static unsigned Mode(const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0u;
    }
    // Subfolders are listed but not entered, and hidden files are included, so a temporary file
    // left directly in the folder shows up as an extra name. The iterator has no fixed order,
    // hence the sort before names are compared.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool Save(const fs::path& target, const std::string& text) {
        return HXWriteFileReplacing(
            target.string(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }

    fs::path folder;
};

TEST_F(ReplacingFileTest, TheUnfinishedFileSaysWhatItIsAndStaysPrivateUntilTheRename) {
    const fs::path target = folder / "holiday.avi";
    // The target gets mode 0640, which differs from the 0600 of the temporary file, so the check
    // after Commit can tell a mode carried over from the old file from one left by the temporary.
    Put(target, "old");
    ::chmod(target.c_str(), 0640);
    HXReplacingFile file;
    ASSERT_TRUE(file.Create(target.string()));
    const std::string name = file.TemporaryPath().filename().string();
    // A rename cannot cross file systems, so the temporary file has to be in the target's own
    // folder.
    EXPECT_EQ(file.TemporaryPath().parent_path(), folder);
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test. Whatever follows the last hyphen is left open.
    EXPECT_EQ(name.rfind("MRP-saving-holiday.avi-", 0), 0u) << name;
    EXPECT_EQ(file.TemporaryPath().extension(), ".avi");
    EXPECT_EQ(Mode(file.TemporaryPath()), 0600u);
    ASSERT_TRUE(file.Write(std::span(reinterpret_cast<const uint8_t*>("new"), 3)));
    // Until Commit, opening the target by name still gives the old bytes.
    EXPECT_EQ(Read(target), "old");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(Mode(target), 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"holiday.avi"});

    // A new file gets the mode of any new file, a name too long for the folder is cut short.
    const fs::path fresh = folder / "fresh.wav";
    ASSERT_TRUE(Save(fresh, "x"));
    EXPECT_EQ(Mode(fresh), NewFileMode());
    // The name is 250 + 4 = 254 bytes, which fits the usual limit of 255 by itself. The 11 bytes
    // of "MRP-saving-" would bring it to 265, so Create has to shorten it.
    const fs::path longName = folder / (std::string(250, 'n') + ".wav");
    HXReplacingFile cut;
    ASSERT_TRUE(cut.Create(longName.string(), "wav"));
    EXPECT_LE(cut.TemporaryPath().filename().string().size(), 255u);
}

// A save to a symbolic link replaces the file it names and keeps the link, wherever the chain
// of links ends.
TEST_F(ReplacingFileTest, SavingOverASymbolicLinkReplacesTheFileItNames) {
    fs::create_directory(folder / "real");
    Put(folder / "real" / "movie.wav", "old");
    struct Case {
        const char* link;
        const char* pointsTo;
        const char* replaced; // relative to the folder
    };
    // The order matters: chain.wav goes through relative.wav, which the first case creates. The
    // target of dangling.wav does not exist yet, so that save has to create real/new.wav rather
    // than replace anything.
    const Case cases[] = {
        {"relative.wav", "real/movie.wav", "real/movie.wav"},
        {"chain.wav", "relative.wav", "real/movie.wav"},
        {"dangling.wav", "real/new.wav", "real/new.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        fs::create_symlink(c.pointsTo, folder / c.link);
        // The text saved is the link's own name, so the content left by the previous case cannot
        // satisfy the check.
        ASSERT_TRUE(Save(folder / c.link, c.link));
        // symlink_status looks at the link itself; plain status would follow it and report a
        // regular file.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / c.link)));
        EXPECT_EQ(Read(folder / c.replaced), c.link);
    }
    const fs::path absolute = folder / "absolute.wav";
    fs::create_symlink(folder / "real" / "movie.wav", absolute);
    ASSERT_TRUE(Save(absolute, "through an absolute link"));
    EXPECT_EQ(Read(folder / "real" / "movie.wav"), "through an absolute link");
    EXPECT_EQ(Names(), (std::vector<std::string>{"absolute.wav", "chain.wav", "dangling.wav",
                                                 "real", "relative.wav"}));

    // Each link names the other, so no file ends the chain. The save has to give up with false
    // instead of following forever, and must not put a file in place of the link.
    fs::create_symlink("loop2.wav", folder / "loop1.wav");
    fs::create_symlink("loop1.wav", folder / "loop2.wav");
    EXPECT_FALSE(Save(folder / "loop1.wav", "never"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "loop1.wav")));
}

// Only a regular file is replaced: a pipe, a folder or a device under the name, or where its
// links end, is refused before anything is made beside it, and stays what it was.
TEST_F(ReplacingFileTest, WhatIsNoRegularFileIsRefusedAndLeftAsItIs) {
    const fs::path fifo = folder / "pipe.avi";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("pipe.avi", folder / "to-pipe.avi");
    fs::create_directory(folder / "folder.avi");
    fs::create_symlink("folder.avi", folder / "to-folder.avi");
    for (const char* name : {"pipe.avi", "to-pipe.avi", "folder.avi", "to-folder.avi"}) {
        SCOPED_TRACE(name);
        HXReplacingFile file;
        errno = 0;
        EXPECT_FALSE(file.Create((folder / name).string()));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_FALSE(Save(folder / name, "never"));
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder / "folder.avi")));
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"folder.avi", "pipe.avi", "to-folder.avi", "to-pipe.avi"}));

    // A link to a device: only Create, never Commit, and only once a pipe was refused above,
    // so that nothing here could ever replace the device.
    ASSERT_FALSE(HasFailure());
    fs::create_symlink("/dev/null", folder / "to-device.avi");
    HXReplacingFile device;
    errno = 0;
    EXPECT_FALSE(device.Create((folder / "to-device.avi").string()));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(fs::is_character_file(fs::status("/dev/null")));
}

TEST_F(ReplacingFileTest, TheFileReachesTheDiskBeforeTheRenameAndTheFolderAfter) {
    const fs::path target = folder / "palette.pal";
    Put(target, "old");
    // Recording starts after Put, so the events are those of the save alone.
    StartRecordingSyncs();
    ASSERT_TRUE(Save(target, "new"));
    EXPECT_TRUE(SyncedBeforeAndAfterRename(TakeSyncEvents(), target));

    // A writer that puts a file of its own under the temporary name is flushed the same way.
    HXReplacingFile file;
    ASSERT_TRUE(file.Create(target.string()));
    const fs::path own = folder / "writer's own";
    Put(own, "replaced by the writer");
    // The temporary name now belongs to a different file from the one Create made. Flushing only a
    // handle to the first file would leave these bytes unsynced when the rename makes them the
    // target.
    fs::rename(own, file.TemporaryPath());
    StartRecordingSyncs();
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(SyncedBeforeAndAfterRename(TakeSyncEvents(), target));
    EXPECT_EQ(Read(target), "replaced by the writer");
}

TEST_F(ReplacingFileTest, AnAbandonedSaveLeavesTheTargetAndNoTemporaryFile) {
    const fs::path target = folder / "keep.bmp";
    Put(target, "old");
    {
        // The inner scope destroys the object without a Commit, so its destructor has to remove
        // the half-written file before the folder is listed.
        HXReplacingFile file;
        ASSERT_TRUE(file.Create(target.string()));
        ASSERT_TRUE(file.Write(std::span(reinterpret_cast<const uint8_t*>("half"), 4)));
    }
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.bmp"});
}

} // namespace
