// A folder for files nobody else may read or plant: a real folder (not a symbolic link),
// owned by the user, with mode 0700. One that is not is refused rather than repaired: a
// folder another user made, or a link to somewhere else, must not receive the user's files.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// Why a folder with this status (from lstat) cannot be trusted; empty when it can.
std::string HXPrivateFolderProblem(const struct stat& status, uid_t user);
// Makes the folder (mode 0700, its parents as usual) when it is missing, then checks it;
// false with the reason.
bool HXMakePrivateFolder(const std::string& path, uid_t user, std::string& why);
