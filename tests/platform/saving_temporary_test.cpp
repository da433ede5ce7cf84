// Saving temporaries that a killed process left beside a save's target go at the next save
// into that folder; those of a process that still writes stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utime.h>

#include "HXProcessStart.h"
#include "HXReplacingFile.h"
#include "HXSavingTemporary.h"
#include "HXTempFile.h"

namespace {

namespace fs = std::filesystem;

class SavingTemporaries : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    fs::path Make(const std::string& name, int64_t modified = 0) const {
        const fs::path path = m_folder / name;
        std::ofstream(path) << "part of a save";
        if (modified != 0) {
            const struct utimbuf times = {modified, modified};
            EXPECT_EQ(::utime(path.c_str(), &times), 0);
        }
        return path;
    }

    fs::path m_folder =
        fs::temp_directory_path() / ("saving_temporaries_" + std::to_string(::getpid()));
};

TEST(SavingTemporaryName, SaysTheTargetAndTheProcess) {
    const struct {
        const char* name;
        const char* target; // null: not a saving temporary
        int64_t pid;
        uint64_t started;
    } kCases[] = {
        {"MRP-saving-holiday.avi-1234.5678-AbCdEf.avi", "holiday.avi", 1234, 5678},
        {"MRP-saving-holiday.avi-AbCdEf.avi", "holiday.avi", 0, 0},
        {"MRP-saving-a-b-c.mrproj-77.9-Zz09Yy.mrproj", "a-b-c.mrproj", 77, 9},
        {"MRP-saving-noext-12.3-AbCdEf", "noext", 12, 3},
        {"MRP-saving-holiday.avi-AbCd.avi", nullptr, 0, 0},
        {"MRPAbCdEf.avi", nullptr, 0, 0},
        {"holiday.avi", nullptr, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto parsed = HXParseSavingTemporary(c.name);
        ASSERT_EQ(parsed.has_value(), c.target != nullptr);
        if (parsed) {
            EXPECT_EQ(parsed->target, c.target);
            EXPECT_EQ(parsed->pid, c.pid);
            EXPECT_EQ(parsed->started, c.started);
        }
    }
}

TEST_F(SavingTemporaries, ASaveSweepsWhatEndedProcessesLeftAndKeepsTheRest) {
    const int64_t pid = ::getpid();
    const uint64_t started = HXProcessStartTicks(pid).value_or(0);
    ASSERT_NE(started, 0u);
    const int64_t beforeBoot = HXBootTime().value_or(0) - 3600;
    ASSERT_GT(beforeBoot, 0);
    const std::string self = std::to_string(pid) + "." + std::to_string(started);
    const std::string reused = std::to_string(pid) + "." + std::to_string(started + 1);
    // Left behind: a process that is gone, one whose id is now another's, and an older name
    // from before the system started.
    const fs::path gone = Make("MRP-saving-movie.avi-2147483646.5-AbCdEf.avi");
    const fs::path taken = Make("MRP-saving-other.avi-" + reused + "-GhIjKl.avi");
    const fs::path old = Make("MRP-saving-movie.avi-MnOpQr.avi", beforeBoot);
    // Kept: this process's, an older name made since the start, and files of other names.
    const fs::path mine = Make("MRP-saving-movie.avi-" + self + "-StUvWx.avi");
    const fs::path recent = Make("MRP-saving-movie.avi-YzAbCd.avi");
    const fs::path other = Make("movie-2147483646.5-AbCdEf.avi", beforeBoot);
    // A save being written now, by this process, under its lock.
    HXTempFile writing = HXTempFile::CreateForSave(m_folder / "third.avi", ".avi");
    ASSERT_TRUE(writing.IsValid());
    EXPECT_TRUE(HXParseSavingTemporary(writing.Path().filename().string()).has_value());

    const std::string text = "the new movie";
    ASSERT_TRUE(HXWriteFileReplacing((m_folder / "movie.avi").string(),
                                     {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    for (const fs::path& path : {gone, taken, old}) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const fs::path& path : {mine, recent, other, writing.Path()}) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
}

} // namespace
