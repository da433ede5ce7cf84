#include "HXMessagePath.h"

namespace {

constexpr std::string_view kEllipsis = "\u2026";
// More of the end is kept: the file's name says most about which file it is.
constexpr std::size_t kHeadBytes = 80;

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

std::string MessagePath(std::string_view path) {
    if (path.size() <= kLongestMessagePath) {
        return std::string(path);
    }
    std::size_t headEnd = kHeadBytes;
    while (headEnd > 0 && IsContinuationByte(path[headEnd])) {
        --headEnd;
    }
    std::size_t tailStart = path.size() - (kLongestMessagePath - kHeadBytes - kEllipsis.size());
    while (tailStart < path.size() && IsContinuationByte(path[tailStart])) {
        ++tailStart;
    }
    std::string shown(path.substr(0, headEnd));
    shown += kEllipsis;
    shown += path.substr(tailStart);
    return shown;
}
