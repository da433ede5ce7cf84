/*
 * Reads process start and boot times from the text files under /proc. An id alone can be reused,
 * so HXProcessEnded first probes whether the id is in use and then compares the start time with
 * the remembered one.
 */
#include "HXProcessStart.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>

namespace {

// The whole text must be one number in range: "42" gives 42, while "42x" and an empty text give
// nothing.
template <typename T> std::optional<T> Number(const std::string& text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<uint64_t> HXProcessStartTicks(int64_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(close + 1));
    // Each pass overwrites `field`, so after twenty reads it holds the start time.
    std::string field;
    // The state is field 3; the start time is field 22.
    for (int i = 3; i <= 22; ++i) {
        if (!(fields >> field)) {
            return std::nullopt;
        }
    }
    return Number<uint64_t>(field);
}

bool HXProcessExists(int64_t pid) {
    // Signal 0 only tests for the process. Ids of zero or below are refused first because kill
    // would take them as process groups; EPERM means the process exists but may not be signalled.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

bool HXProcessEnded(int64_t pid, uint64_t started) {
    if (!HXProcessExists(pid)) {
        return true;
    }
    const std::optional<uint64_t> now = HXProcessStartTicks(pid);
    // An unreadable start time does not count as ended.
    return now.has_value() && *now != started;
}

std::optional<int64_t> HXBootTime() {
    std::ifstream in("/proc/stat");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("btime ", 0) == 0) {
            return Number<int64_t>(line.substr(6));
        }
    }
    return std::nullopt;
}
