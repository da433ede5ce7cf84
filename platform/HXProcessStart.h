// When a process started, to tell a process from a later one that got its id.
#pragma once

#include <cstdint>
#include <optional>

// Clock ticks after boot, as the kernel gives them; none when there is no such process.
std::optional<uint64_t> HXProcessStartTicks(int64_t pid);
// Whether a process with this id runs (one of another user's counts).
bool HXProcessExists(int64_t pid);
// Whether the process that had this id and start time is gone: the id is free, or another
// process has it now.
bool HXProcessEnded(int64_t pid, uint64_t started);
// When the system started, in seconds since the epoch; none when it cannot be read.
std::optional<int64_t> HXBootTime();
