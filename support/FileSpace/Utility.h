// Path helpers. Folders are separated by '/'.
#pragma once

#include <string>

#include "GeneralSpace/Bool.h"

namespace FileSpace {

class Utility {
public:
    // True for an existing file or folder.
    static GeneralSpace::Bool ExistStatus(const std::string& path);
    // Never True: a drive path ("C:\...") throws Contract with Unfinished set, since that
    // check was never written; any other path is False.
    static GeneralSpace::Bool IsValid(const std::string& path);
    // Before the last '/'; empty without one.
    static std::string PartialStart(const std::string& path);
    // After the last '/'; the whole path without one.
    static std::string PartialEnd(const std::string& path);
};

} // namespace FileSpace
