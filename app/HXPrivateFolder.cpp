/*
 * Creates a missing folder for its owner alone and accepts an existing one only after lstat shows
 * a real folder with the right owner and mode, so both cases end in the same check.
 */
#include "HXPrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

std::string HXPrivateFolderProblem(const struct stat& status, uid_t user) {
    if (S_ISLNK(status.st_mode)) {
        return "is a symbolic link";
    }
    if (!S_ISDIR(status.st_mode)) {
        return "is not a folder";
    }
    if (status.st_uid != user) {
        return "belongs to another user";
    }
    // The mask 07777 keeps the set-id and sticky bits as well, so 02700 is refused just as 0750
    // is.
    if ((status.st_mode & 07777) != 0700) {
        return "can be used by other users (its mode is not 0700)";
    }
    return {};
}

bool HXMakePrivateFolder(const std::string& path, uid_t user, std::string& why) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            why = std::strerror(errno);
            return false;
        }
        // A parent that could not be made shows up in the mkdir below, which then fails, with
        // ENOENT for instance, and supplies the reason.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        if (::mkdir(path.c_str(), 0700) == 0) {
            // Made here: the creation mask must not leave it other than 0700.
            (void)::chmod(path.c_str(), 0700);
        } else if (errno != EEXIST) {
            why = std::strerror(errno);
            return false;
        }
        // Whatever is there now is checked, whoever made it.
        if (::lstat(path.c_str(), &status) != 0) {
            why = std::strerror(errno);
            return false;
        }
    }
    why = HXPrivateFolderProblem(status, user);
    return why.empty();
}
