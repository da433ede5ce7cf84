/*
 * Locates an outside batch tool from the settings, lists or deletes the image files handed to it,
 * and runs it while keeping a progress display alive. LookUpToolProgram picks a command value and
 * ToolProgramOf cuts it down to an existing file. The functions share no state, so what passes
 * between them goes through the caller.
 */
#include "HXBatchTool.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <system_error>

#include "HXDocumentStrings.h"
#include "HXProcess.h"
#include "HXProgress.h"
#include "HXSettings.h"

namespace {

constexpr auto kWaitStep = std::chrono::milliseconds(500);
constexpr int kStepsPerText = 4;

} // namespace

std::string ToolProgramOf(std::string_view command) {
    // Without a quote, find gives npos and the whole value is kept; '/opt/robot "%1"' becomes
    // "/opt/robot" after trimming.
    std::string program(command.substr(0, command.find('"')));
    while (!program.empty() && program.back() == ' ') {
        program.pop_back();
    }
    std::error_code error;
    if (program.empty() || !std::filesystem::is_regular_file(program, error)) {
        return {};
    }
    return program;
}

std::string LookUpToolProgram(const HXSettings& settings) {
    const std::string robot = settings.ReadString("Tools", "ImageRobot", "");
    // A non-empty value decides alone; "BatchMaster" is read only when this one is empty.
    if (!robot.empty()) {
        return ToolProgramOf(robot);
    }
    return ToolProgramOf(settings.ReadString("Tools", "BatchMaster", ""));
}

bool FindFiles(std::string_view pattern, std::vector<std::string>& files) {
    files.clear();
    const std::filesystem::path path(pattern);
    // A bare "mrp*.bmp" has no parent, so the current directory is searched.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const std::string match = path.filename().string();
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        return false;
    }
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && ::fnmatch(match.c_str(), name.c_str(), 0) == 0) {
            files.push_back((folder / name).string());
        }
    }
    // Directory order is unspecified. The comparison is textual: "mrp10" sorts before "mrp2", but
    // "mrp02" before "mrp10".
    std::sort(files.begin(), files.end());
    return !files.empty();
}

void DeleteFiles(std::span<const std::string> files) {
    for (const std::string& file : files) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

bool RunToolWaiting(std::span<const std::string> arguments, std::string_view workingDirectory,
                    HXProgress& working) {
    HXProcess process = HXProcess::Start(arguments, std::filesystem::path(workingDirectory));
    if (!process.IsStarted()) {
        return false;
    }
    for (int step = 0;; ++step) {
        const HXProcess::State state = process.Wait(kWaitStep);
        if (state != HXProcess::State::Running) {
            return true;
        }
        // Steps 0 to 3 give 0, steps 4 to 7 give 1.
        const bool still = (step / kStepsPerText) % 2 == 1;
        const bool going =
            working.SetText(still ? HXDocumentText::kStillWorking : HXDocumentText::kWorking);
        // Cancelling also returns true, since the program did start.
        if (!going || working.IsCancelled()) {
            process.Terminate();
            return true;
        }
    }
}
