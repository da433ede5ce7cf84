// Records the fsync and rename calls the program makes, by the file they concern, so that a
// test can see whether a save reaches the disk before it takes the target's name. Linking
// sync_recorder.cpp into a test program puts its fsync and rename in front of the C library's.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

struct SyncEvent {
    enum class Kind { Sync, Rename };
    Kind kind;
    // The file synced, or the file renamed (taken before the rename).
    dev_t device = 0;
    ino_t inode = 0;
    bool folder = false;
    std::string to; // a rename's new name
};

// Starts recording afresh; the calls until TakeSyncEvents are kept.
void StartRecordingSyncs();
std::vector<SyncEvent> TakeSyncEvents();

// Whether the file now at `target` was synced before it was renamed to that name, and the
// folder of `target` synced after the rename.
bool SyncedBeforeAndAfterRename(const std::vector<SyncEvent>& events,
                                const std::filesystem::path& target);
