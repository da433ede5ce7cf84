// Opening a file named from outside for reading: a regular file opens for ordinary blocking
// reads; a pipe, a device or a folder is refused at once, whatever links lead to it.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "fifo_watch.h"
#include "mrpinputfile.h"

namespace {

namespace fs = std::filesystem;

// One table drives both calls: each path is given to MRPOpenInputFile and MRPIsInputFile, and the
// two must agree on whether it can be read.
TEST(InputFileTest, OnlyARegularFileOpensAndItReadsAsUsual) {
    char pattern[] = "/tmp/mrp-input-file-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    std::ofstream(folder / "movie.avi") << "twelve bytes";
    // A relative link target is resolved from the folder holding the link, so the bare name is
    // enough.
    fs::create_symlink("movie.avi", folder / "to-movie.avi");
    const FifoWatch pipe(folder / "pipe.avi");
    ASSERT_TRUE(pipe.Made());
    fs::create_symlink("pipe.avi", folder / "to-pipe.avi");
    fs::create_directory(folder / "folder.avi");
    const struct {
        fs::path path;
        int error; // 0: opens
    } cases[] = {
        {folder / "movie.avi", 0},     {folder / "to-movie.avi", 0},
        {folder / "pipe.avi", EINVAL}, {folder / "to-pipe.avi", EINVAL},
        {"/dev/null", EINVAL},         {folder / "folder.avi", EISDIR},
        {folder / "none.avi", ENOENT}, {"", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        off_t size = -1;
        int fd = -1;
        // Cleared for each case, so an error left by the case before cannot satisfy the check
        // below.
        errno = 0;
        // A plain blocking open of a pipe for reading waits until a writer comes, so the call runs
        // under the watch.
        EXPECT_TRUE(pipe.RunsWithoutWaiting([&] { fd = MRPOpenInputFile(c.path.c_str(), &size); }));
        if (c.error != 0) {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.error);
            EXPECT_EQ(MRPIsInputFile(c.path.c_str()), 0);
            continue;
        }
        ASSERT_GE(fd, 0);
        EXPECT_EQ(size, 12);
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads wait as usual";
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        // Sixteen zeroed bytes for a twelve-byte file: the read comes back short, and the zeros
        // left over end the string for the comparison.
        char text[16] = {};
        EXPECT_EQ(MRPReadInputFile(fd, text, sizeof text), 12u);
        EXPECT_STREQ(text, "twelve bytes");
        ::close(fd);
        EXPECT_EQ(MRPIsInputFile(c.path.c_str()), 1);
    }
    EXPECT_TRUE(fs::is_fifo(pipe.Path()));
    fs::remove_all(folder);
}

} // namespace
