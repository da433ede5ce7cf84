#include "HXQtSettingsAccess.h"

#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace {

// What identifies one version of the file: a rename gives a new inode, any change a new
// status-change time, both to the nanosecond.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec changed {};
    struct timespec modified {};
    off_t size = 0;

    bool SameVersion(const FileVersion& other) const {
        return device == other.device && inode == other.inode &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec &&
               size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
    // Whether Qt, which looks at the size and the time in whole milliseconds, tells them apart.
    bool LooksDifferentToQt(const FileVersion& other) const {
        return size != other.size || modified.tv_sec != other.modified.tv_sec ||
               modified.tv_nsec / 1'000'000 != other.modified.tv_nsec / 1'000'000;
    }
};

bool Look(const std::filesystem::path& file, FileVersion& version) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return false;
    }
    version.device = status.st_dev;
    version.inode = status.st_ino;
    version.changed = status.st_ctim;
    version.modified = status.st_mtim;
    version.size = status.st_size;
    return true;
}

std::mutex& AccessMutex() {
    static std::mutex mutex;
    return mutex;
}

// Guarded by AccessMutex.
std::map<std::string, FileVersion>& SeenByQt() {
    static std::map<std::string, FileVersion> seen;
    return seen;
}

} // namespace

HXQtSettingsAccess::HXQtSettingsAccess(const std::filesystem::path& file)
    : m_file(file), m_lock(AccessMutex()) {
    std::error_code error;
    m_key = std::filesystem::absolute(m_file, error).lexically_normal().string();
    FileVersion now;
    const auto seen = SeenByQt().find(m_key);
    if (seen == SeenByQt().end() || !Look(m_file, now) || now.SameVersion(seen->second) ||
        now.LooksDifferentToQt(seen->second)) {
        return;
    }
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = now.modified;
    times[1].tv_nsec += 1'000'000;
    if (times[1].tv_nsec >= 1'000'000'000) {
        times[1].tv_nsec -= 1'000'000'000;
        ++times[1].tv_sec;
    }
    // Failing that (a file of another user), Qt may give the older value, as it would anyway.
    ::utimensat(AT_FDCWD, m_file.c_str(), times, 0);
}

HXQtSettingsAccess::~HXQtSettingsAccess() {
    FileVersion now;
    if (Look(m_file, now)) {
        SeenByQt()[m_key] = now;
    } else {
        SeenByQt().erase(m_key);
    }
}
