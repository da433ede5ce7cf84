// The temporaries a save writes beside its target (see HXReplacingFile), named
// "MRP-saving-<target's name>-<pid>.<start>-XXXXXX<extension>" after the process that writes
// them, which holds a lock on the file while it writes. One that a killed process left behind
// is known by that name: its process has ended (the id is free, or another process has it that
// started at another time) and nobody holds its lock. Temporaries of older names, without the
// process, are known as left behind only when they are older than the system's start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct HXSavingTemporaryName {
    std::string target; // the name of the file the save replaces (perhaps cut short)
    int64_t pid = 0;    // 0 in older names
    uint64_t started = 0;
};

// "<pid>.<start>-" of this process, for the name of a new saving temporary.
std::string HXSavingTemporaryMark();
// The parts of a saving temporary's file name; none for other names.
std::optional<HXSavingTemporaryName> HXParseSavingTemporary(std::string_view fileName);
// Whether the saving temporary at `path` was left by a process that ended.
bool HXSavingTemporaryLeftBehind(const std::filesystem::path& path);
// Removes the saving temporaries left behind in `folder`; how many went.
int HXSweepSavingTemporaries(const std::filesystem::path& folder);
// The same, once per folder in a process: for every save, which may be one of many into the
// folder.
void HXSweepSavingTemporariesOnce(const std::filesystem::path& folder);
