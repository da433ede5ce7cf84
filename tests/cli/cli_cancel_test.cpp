// Ctrl-C (or SIGTERM, SIGHUP) during an export cancels it like the progress dialog's Cancel: no
// new file is left, and a file that was there before is left as it was. A killed save leaves
// nothing under the target's name.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <thread>
#include <tuple>

#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits until `ready` holds, at most a few seconds.
template <typename Ready> bool WaitFor(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

bool HasEntryStartingWith(const fs::path& folder, const std::string& prefix) {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// Enough frames that the export is still running when the signal comes.
std::vector<std::string> LongBuild(const std::string& still, const std::string& target) {
    std::vector<std::string> arguments = {"build", target};
    arguments.insert(arguments.end(), 4000, still);
    arguments.insert(arguments.end(), {"--filter", "Reduce Noise", "--quiet"});
    return arguments;
}

// The save's unfinished file beside `target`, empty when there is none.
fs::path UnfinishedFile(const fs::path& target) {
    std::error_code ignored;
    const std::string prefix = "MRP-saving-" + target.filename().string() + "-";
    for (const fs::directory_entry& entry : fs::directory_iterator(target.parent_path(), ignored)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            return entry.path();
        }
    }
    return {};
}

// Ctrl-C, a termination request and a closed terminal all cancel the save.
class CliCancelTest : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(CliCancelTest, InterruptedExportLeavesNoFile) {
    if (!CliRunner::HasAviPlugin()) {
        GTEST_SKIP() << "no AVI export filter is installed";
    }
    const auto [signal, targetExists] = GetParam();
    CliRunner cli;
    const fs::path work = cli.Folder() / "work";
    fs::create_directory(work);
    const std::string still = (work / "frame.bmp").string();
    ASSERT_TRUE(WriteTestBitmap(still, 320, 240, 1));
    const std::string target = (work / "long.avi").string();
    if (targetExists) {
        std::ofstream(target) << "keep me";
    }

    const pid_t pid = cli.Start(LongBuild(still, target));
    ASSERT_GT(pid, 0);
    // The export writes to a temporary file beside the target, new or not.
    const bool started = WaitFor([&] { return !UnfinishedFile(target).empty(); });
    ::kill(pid, signal);
    const CliResult result = cli.Finish(pid);
    ASSERT_TRUE(started) << result.err;
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_NE(result.err.find("Cancelled."), std::string::npos) << result.err;
    EXPECT_FALSE(HasEntryStartingWith(work, "MRP"));
    if (targetExists) {
        EXPECT_EQ(ReadFileText(target), "keep me");
    } else {
        EXPECT_FALSE(fs::exists(target));
    }
}

INSTANTIATE_TEST_SUITE_P(EverySignalNewAndExistingTarget, CliCancelTest,
                         ::testing::Combine(::testing::Values(SIGINT, SIGTERM, SIGHUP),
                                            ::testing::Bool()));

// A save killed outright leaves the target's name as it was; what it leaves beside it is named
// for the target and readable by its owner only.
TEST(CliKilledSaveTest, LeavesNoPartialTargetAndOnlyAPrivateUnfinishedFile) {
    if (!CliRunner::HasAviPlugin()) {
        GTEST_SKIP() << "no AVI export filter is installed";
    }
    CliRunner cli;
    const std::string still = cli.Path("frame.bmp");
    ASSERT_TRUE(WriteTestBitmap(still, 320, 240, 1));
    const fs::path target = cli.Folder() / "new.avi";
    const pid_t pid = cli.Start(LongBuild(still, target.string()));
    ASSERT_GT(pid, 0);
    // Killed once the unfinished file has real content, not just its creation.
    const bool started = WaitFor([&] {
        const fs::path unfinished = UnfinishedFile(target);
        std::error_code ignored;
        return !unfinished.empty() && fs::file_size(unfinished, ignored) > 65536;
    });
    ::kill(pid, SIGKILL);
    const CliResult result = cli.Finish(pid);
    ASSERT_TRUE(started) << result.err;
    EXPECT_EQ(result.signal, SIGKILL);
    EXPECT_FALSE(fs::exists(target));
    const fs::path unfinished = UnfinishedFile(target);
    ASSERT_FALSE(unfinished.empty());
    EXPECT_EQ(unfinished.extension(), ".avi");
    EXPECT_EQ(fs::status(unfinished).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Past the file-size limit the save fails like one on a full disk: reported, with neither the
// target nor the unfinished file left.
TEST(CliFileSizeLimitTest, ASaveThatOutgrowsTheLimitIsReportedAndLeavesNothing) {
    if (!CliRunner::HasAviPlugin()) {
        GTEST_SKIP() << "no AVI export filter is installed";
    }
    CliRunner cli;
    const std::string still = cli.Path("frame.bmp");
    ASSERT_TRUE(WriteTestBitmap(still, 320, 240, 1));
    const fs::path target = cli.Folder() / "new.avi";
    const pid_t pid = cli.Start(LongBuild(still, target.string()));
    ASSERT_GT(pid, 0);
    const rlimit limit{1 << 20, 1 << 20};
    const bool limited = ::prlimit(pid, RLIMIT_FSIZE, &limit, nullptr) == 0;
    const CliResult result = cli.Finish(pid);
    if (!limited) {
        GTEST_SKIP() << "the file-size limit cannot be set";
    }
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("Mirastel cannot save the file"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(HasEntryStartingWith(cli.Folder(), "MRP"));
}

// A series saved over an older one is all or nothing: interrupted or killed part way, every old
// file keeps its bytes and no new file takes a name; Ctrl-C leaves nothing beside them either.
class CliSeriesCancelTest : public ::testing::TestWithParam<int> {};

TEST_P(CliSeriesCancelTest, AnInterruptedSeriesLeavesTheOldSeriesAsItWas) {
    const int signal = GetParam();
    CliRunner cli;
    const fs::path work = cli.Folder() / "work";
    fs::create_directory(work);
    const std::string older = cli.Path("older.bmp");
    const std::string newer = cli.Path("newer.bmp");
    ASSERT_TRUE(WriteTestBitmap(older, 160, 120, 1));
    ASSERT_TRUE(WriteTestBitmap(newer, 160, 120, 2));
    // 200 old files and 900 new ones: both numbered with three digits, so the first 200 names
    // are the same.
    const std::string target = (work / "f.bmp").string();
    std::vector<std::string> build = {"build", target};
    build.insert(build.end(), 200, older);
    ASSERT_EQ(cli.Run(build).status, 0);
    std::map<std::string, std::string> before;
    for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
        before[entry.path().filename().string()] = ReadFileText(entry.path().string());
    }
    ASSERT_EQ(before.size(), 200u);

    build = {"build", target};
    build.insert(build.end(), 900, newer);
    build.insert(build.end(), {"--filter", "Reduce Noise", "--quiet"});
    const fs::file_time_type started = fs::file_time_type::clock::now();
    const pid_t pid = cli.Start(build);
    ASSERT_GT(pid, 0);
    // New frames written so far, under a temporary name or their own.
    const auto written = [&] {
        std::size_t count = 0;
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(work, ignored)) {
            count += entry.path().filename().string().starts_with("MRP-saving-f") ||
                             entry.last_write_time(ignored) > started
                         ? 1
                         : 0;
        }
        return count;
    };
    const bool running = WaitFor([&] { return written() >= 50; });
    ::kill(pid, signal);
    const CliResult result = cli.Finish(pid);
    ASSERT_TRUE(running) << result.err;
    ASSERT_LT(written(), 900u) << "the save ended before the signal came";
    std::map<std::string, std::string> after;
    for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("MRP-saving-")) {
            after[name] = ReadFileText(entry.path().string());
        }
    }
    EXPECT_TRUE(after == before) << after.size() << " files after, 200 before";
    if (signal == SIGKILL) {
        EXPECT_EQ(result.signal, SIGKILL);
    } else {
        EXPECT_EQ(result.status, 130) << result.err;
        EXPECT_FALSE(HasEntryStartingWith(work, "MRP"));
    }
}

INSTANTIATE_TEST_SUITE_P(CtrlCAndKill, CliSeriesCancelTest, ::testing::Values(SIGINT, SIGKILL));

} // namespace
