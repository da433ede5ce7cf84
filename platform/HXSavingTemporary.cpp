/*
 * Writes and reads the process mark in a saving temporary's name, and uses it to find and delete
 * temporaries whose writer is gone. The sweep parses each candidate's name, asks whether that
 * process has ended, and then still has to win the file's lock before removing it. Doubt on any of
 * these steps leaves the file in place. A set shared by the whole process limits the automatic
 * sweep to one per folder.
 */
#include "HXSavingTemporary.h"

#include <cctype>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "HXProcessStart.h"

namespace {

constexpr std::string_view kPrefix = "MRP-saving-";
constexpr std::size_t kRandom = 6; // what mkstemps puts in place of XXXXXX

bool Digits(std::string_view text) {
    // Twenty digits are the length of the largest uint64_t, 18446744073709551615. ToNumber checks
    // nothing itself, so text must pass here first.
    return !text.empty() && text.size() <= 20 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

uint64_t ToNumber(std::string_view digits) {
    uint64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

// "<pid>.<start>-XXXXXX<extension>" or "XXXXXX<extension>" after the target's name and "-".
std::optional<HXSavingTemporaryName> ParseRest(std::string_view target, std::string_view rest) {
    HXSavingTemporaryName name;
    name.target = std::string(target);
    const std::size_t dot = rest.find('.');
    const std::size_t dash = rest.find('-');
    // For "1234.5678-AbC123.avi" the dot is at 4 and the dash at 9, giving pid 1234, start 5678
    // and the rest "AbC123.avi". Without such a mark pid stays 0.
    if (dash != std::string_view::npos && dot != std::string_view::npos && dot < dash &&
        Digits(rest.substr(0, dot)) && Digits(rest.substr(dot + 1, dash - dot - 1))) {
        name.pid = static_cast<int64_t>(ToNumber(rest.substr(0, dot)));
        name.started = ToNumber(rest.substr(dot + 1, dash - dot - 1));
        rest.remove_prefix(dash + 1);
    }
    if (rest.size() < kRandom) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kRandom; ++i) {
        if (std::isalnum(static_cast<unsigned char>(rest[i])) == 0) {
            return std::nullopt;
        }
    }
    const std::string_view extension = rest.substr(kRandom);
    if (!extension.empty() && extension.front() != '.') {
        return std::nullopt;
    }
    return name;
}

} // namespace

std::string HXSavingTemporaryMark() {
    const int64_t pid = ::getpid();
    return std::to_string(pid) + "." + std::to_string(HXProcessStartTicks(pid).value_or(0)) + "-";
}

std::optional<HXSavingTemporaryName> HXParseSavingTemporary(std::string_view fileName) {
    if (!fileName.starts_with(kPrefix)) {
        return std::nullopt;
    }
    fileName.remove_prefix(kPrefix.size());
    // The target's name may hold "-" itself: the shortest target that leaves a valid rest.
    for (std::size_t dash = fileName.find('-'); dash != std::string_view::npos;
         dash = fileName.find('-', dash + 1)) {
        if (dash == 0) {
            continue;
        }
        // For "my-film.avi-1234.5678-AbC123.avi" the first dash leaves "film.avi-...", whose first
        // six characters include a dot, so it fails; the next dash gives the target "my-film.avi".
        if (std::optional<HXSavingTemporaryName> name =
                ParseRest(fileName.substr(0, dash), fileName.substr(dash + 1))) {
            return name;
        }
    }
    return std::nullopt;
}

bool HXSavingTemporaryLeftBehind(const std::filesystem::path& path) {
    const std::optional<HXSavingTemporaryName> name =
        HXParseSavingTemporary(path.filename().string());
    if (!name) {
        return false;
    }
    if (name->pid != 0) {
        return HXProcessEnded(name->pid, name->started);
    }
    struct stat status {};
    const std::optional<int64_t> boot = HXBootTime();
    // Without a boot time or a file status the answer is false, which keeps the file.
    return boot.has_value() && ::lstat(path.c_str(), &status) == 0 && status.st_mtim.tv_sec < *boot;
}

int HXSweepSavingTemporaries(const std::filesystem::path& folder) {
    std::error_code error;
    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(
             folder.empty() ? std::filesystem::path(".") : folder, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (!name.starts_with(kPrefix) || !entry.is_regular_file(ignored) ||
            !HXSavingTemporaryLeftBehind(entry.path())) {
            continue;
        }
        // A writer in another process namespace holds its lock: that file is not left behind.
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        // O_NOFOLLOW refuses a symbolic link, which is_regular_file above would have followed to
        // its target.
        if (fd < 0) {
            continue;
        }
        // LOCK_NB skips a file in use instead of waiting for its writer. The removal happens while
        // the lock is held, before close gives it up.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && std::filesystem::remove(entry.path(), ignored)) {
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

void HXSweepSavingTemporariesOnce(const std::filesystem::path& folder) {
    static std::mutex lock;
    static std::set<std::filesystem::path> swept;
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(
        folder.empty() ? std::filesystem::path(".") : folder, error);
    {
        const std::lock_guard<std::mutex> guard(lock);
        // The folder is recorded before its sweep, so a second caller returns at once. A path that
        // failed to resolve is not recorded and may be tried again.
        if (error || !swept.insert(canonical).second) {
            return;
        }
    }
    // Runs outside the mutex, so saves into other folders need not wait for this sweep.
    HXSweepSavingTemporaries(canonical);
}
