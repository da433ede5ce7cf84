/*
 * Takes the place of the C library's fsync, fdatasync and rename, passing each call on to the
 * kernel and noting it while recording is on. Events carry device and inode, which a file keeps
 * across a rename, so the check at the end can follow one file from its temporary name to the
 * target. A test starts recording, saves, takes the events and then checks them with the target
 * still in place.
 */
#include "sync_recorder.h"

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::mutex g_lock;
bool g_recording = false;
std::vector<SyncEvent> g_events;

void Note(SyncEvent::Kind kind, const struct stat& info, const char* to) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_recording) {
        g_events.push_back({kind, info.st_dev, info.st_ino, S_ISDIR(info.st_mode) != 0,
                            to != nullptr ? std::string(to) : std::string()});
    }
}

} // namespace

extern "C" int fsync(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        Note(SyncEvent::Kind::Sync, info, nullptr);
    }
    // Goes to the kernel directly, since calling fsync here would call this function again.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        Note(SyncEvent::Kind::Sync, info, nullptr);
    }
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

extern "C" int rename(const char* from, const char* to) {
    struct stat info {};
    // Looked up first because the old name is gone after the rename; lstat, because renaming a
    // symbolic link moves the link itself.
    const bool known = ::lstat(from, &info) == 0;
    const int result = static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
    if (known && result == 0) {
        Note(SyncEvent::Kind::Rename, info, to);
    }
    return result;
}

void StartRecordingSyncs() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_events.clear();
    // Cleared beforehand because TakeSyncEvents moves the list out.
    g_recording = true;
}

std::vector<SyncEvent> TakeSyncEvents() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_recording = false;
    return std::move(g_events);
}

bool SyncedBeforeAndAfterRename(const std::vector<SyncEvent>& events,
                                const std::filesystem::path& target) {
    struct stat file {};
    struct stat folder {};
    // A bare file name has an empty parent path, which stat would reject, so the current folder is
    // used.
    const std::filesystem::path parent =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    if (::stat(target.c_str(), &file) != 0 || ::stat(parent.c_str(), &folder) != 0) {
        return false;
    }
    bool synced = false;
    bool renamed = false;
    for (const SyncEvent& event : events) {
        const bool isFile = event.device == file.st_dev && event.inode == file.st_ino;
        const bool isFolder = event.device == folder.st_dev && event.inode == folder.st_ino;
        // A sync after the rename comes too late: rename, file sync, folder sync gives false,
        // while file sync, rename, folder sync gives true.
        if (event.kind == SyncEvent::Kind::Sync && isFile && !renamed) {
            synced = true;
        } else if (event.kind == SyncEvent::Kind::Rename && isFile &&
                   std::filesystem::path(event.to) == target) {
            // The names are compared as written, so pass the target in the same form as the save
            // uses.
            renamed = synced;
        } else if (event.kind == SyncEvent::Kind::Sync && isFolder && renamed) {
            return true;
        }
    }
    return false;
}
