// Files written on the writer's own thread: one write at a time, each whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "HXBackgroundWriter.h"
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BackgroundWriter, WritesOneWholeFileAfterAnotherAndSaysWhenOneFailed) {
    const fs::path folder =
        fs::temp_directory_path() / ("background_writer_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path target = folder / "autosave.mrproj";
    HXBackgroundWriter writer;
    EXPECT_TRUE(writer.Wait()); // nothing written yet: nothing failed
    std::string last;
    for (int i = 0; i < 20; ++i) {
        last = std::string(1000 + i * 4096, static_cast<char>('a' + i % 26));
        // Refused while the previous write runs.
        while (!writer.Start(target.string(), last)) {
        }
        // The caller's thread goes on: the file holds an earlier whole text or the new one.
        const std::string now = Read(target);
        EXPECT_TRUE(now.empty() || now.size() % 4096 == 1000 % 4096) << now.size();
    }
    EXPECT_TRUE(writer.Wait());
    EXPECT_FALSE(writer.Busy());
    EXPECT_EQ(Read(target), last);

    ASSERT_TRUE(writer.Start((folder / "missing" / "file").string(), "text"));
    EXPECT_FALSE(writer.Wait());
    fs::remove_all(folder);
}

} // namespace
