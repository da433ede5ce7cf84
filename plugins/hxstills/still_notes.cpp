/*
 * Prints messages about refused files and lossy reads to standard error. The loss message
 * remembers the paths already reported in a set shared by all threads.
 */
#include "still_notes.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace hxstills {

void TellRefused(std::string_view path, std::string_view reason) {
    // A string_view need not end with NUL, so the length goes along as the precision, which printf
    // expects as an int.
    std::fprintf(stderr, "Cannot read the image '%.*s': %.*s.\n", static_cast<int>(path.size()),
                 path.data(), static_cast<int>(reason.size()), reason.data());
}

void TellLossOnce(std::string_view path, const StillPicture& picture) {
    if (!picture.droppedAlpha && !picture.reducedDepth) {
        return;
    }
    static std::mutex mutex;
    static std::set<std::string, std::less<>> told;
    {
        // The lock covers only the set, not the printing. A picture without loss returned earlier,
        // so its path is not recorded.
        std::lock_guard lock(mutex);
        if (!told.emplace(path).second) {
            return;
        }
    }
    const char* what = picture.droppedAlpha && picture.reducedDepth
                           ? "16 bits a sample and an alpha channel"
                           : (picture.droppedAlpha ? "an alpha channel" : "16 bits a sample");
    std::fprintf(stderr, "The image '%.*s' has %s; it is read as 24-bit colour%s.\n",
                 static_cast<int>(path.size()), path.data(), what,
                 picture.droppedAlpha ? " without its transparency" : "");
}

} // namespace hxstills
