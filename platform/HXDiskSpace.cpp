/*
 * Asks statvfs for the blocks open to unprivileged users and multiplies by the fragment size.
 */
#include "HXDiskSpace.h"

#include <sys/statvfs.h>

std::optional<uint64_t> FreeDiskSpace(const std::filesystem::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return uint64_t{info.f_bavail} * uint64_t{info.f_frsize};
}
