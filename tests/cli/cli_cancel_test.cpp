// Ctrl-C during an export cancels it like the progress dialog's Cancel: no new file is left,
// and a file that was there before is left as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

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

class CliCancelTest : public ::testing::TestWithParam<bool> {};

TEST_P(CliCancelTest, InterruptedExportLeavesNoFile) {
    if (!CliRunner::HasAviPlugin()) {
        GTEST_SKIP() << "no AVI export filter is installed";
    }
    const bool targetExists = GetParam();
    CliRunner cli;
    const fs::path work = cli.Folder() / "work";
    fs::create_directory(work);
    const std::string still = (work / "frame.bmp").string();
    ASSERT_TRUE(WriteTestBitmap(still, 320, 240, 1));
    // Enough frames that the export is still running when the signal comes.
    std::vector<std::string> arguments = {"build", (work / "long.avi").string()};
    arguments.insert(arguments.end(), 4000, still);
    arguments.insert(arguments.end(), {"--filter", "Reduce Noise", "--quiet"});
    const std::string target = (work / "long.avi").string();
    if (targetExists) {
        std::ofstream(target) << "keep me";
    }

    const pid_t pid = cli.Start(arguments);
    ASSERT_GT(pid, 0);
    // The export writes to the target itself, or to a temporary file beside an existing one.
    const bool started = WaitFor(
        [&] { return targetExists ? HasEntryStartingWith(work, "MRP") : fs::exists(target); });
    ::kill(pid, SIGINT);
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

INSTANTIATE_TEST_SUITE_P(NewAndExistingTarget, CliCancelTest, ::testing::Bool());

} // namespace
