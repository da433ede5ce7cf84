/*
 * Keeps the fuzz input in an anonymous memory file and gives readers a path to it under
 * /proc/self/fd, or a symbolic link to that path when an extension is wanted. The constructor sets
 * up the file and link once, and Write then replaces the bytes for each input. A failed setup
 * leaves the descriptor negative or the path empty, which Write reports as false.
 */
#include "fuzz_scratch_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sanitizer/common_interface_defs.h>

namespace {

// The one private folder of this process, if a link was asked for; emptied at the end.
std::string& LinkFolder() {
    static std::string folder;
    return folder;
}
std::string& LinkPath() {
    static std::string path;
    return path;
}

void RemoveLink() {
    if (!LinkPath().empty()) {
        ::unlink(LinkPath().c_str());
        ::rmdir(LinkFolder().c_str());
        // Clearing the path makes a second call do nothing, as this runs both at exit and from the
        // sanitizer's callback.
        LinkPath().clear();
    }
}

constexpr std::string_view kFolderPrefix = "mirastel-fuzz-";

// A process stopped by a signal or a time-out leaves its folder: those of processes that no
// longer run are removed when the next one starts.
void SweepFoldersOfEndedProcesses(const std::filesystem::path& temporary) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temporary, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kFolderPrefix)) {
            continue;
        }
        // Parsing stops at the dash after the process id. A name without a number gives 0, which
        // must be rejected because kill would take 0 as the caller's own process group.
        const long pid = std::strtol(name.c_str() + kFolderPrefix.size(), nullptr, 10);
        struct stat status {};
        // Signal 0 only tests for existence. ESRCH means no such process, while EPERM would mean
        // one that runs under another user.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH &&
            ::lstat(entry.path().c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
            status.st_uid == ::getuid()) {
            std::filesystem::remove_all(entry.path(), error);
        }
    }
}

std::string MakeLink(const std::string& target, std::string_view extension) {
    const char* variable = std::getenv("TMPDIR");
    const std::string temporary = variable != nullptr ? variable : "/tmp";
    SweepFoldersOfEndedProcesses(temporary);
    std::string folder =
        temporary + "/" + std::string(kFolderPrefix) + std::to_string(::getpid()) + "-XXXXXX";
    // Replaces the X characters in place, so the folder string holds the real name afterwards.
    if (::mkdtemp(folder.data()) == nullptr) {
        return {};
    }
    const std::string path = folder + "/input" + std::string(extension);
    if (::symlink(target.c_str(), path.c_str()) != 0) {
        ::rmdir(folder.c_str());
        return {};
    }
    LinkFolder() = folder;
    LinkPath() = path;
    // The two strings were constructed before this registration, so at exit they are destroyed
    // only after RemoveLink has run.
    std::atexit(RemoveLink);
    __sanitizer_set_death_callback(RemoveLink);
    return path;
}

} // namespace

FuzzScratchFile::FuzzScratchFile(std::string_view extension)
    : m_fd(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
    if (m_fd < 0) {
        return;
    }
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
    if (!extension.empty()) {
        m_path = MakeLink(m_path, extension);
    }
}

FuzzScratchFile::~FuzzScratchFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool FuzzScratchFile::Write(std::span<const uint8_t> bytes) {
    // Cutting to zero first keeps the tail of a longer earlier input out of a shorter one.
    if (m_fd < 0 || m_path.empty() || ::ftruncate(m_fd, 0) != 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop continues from the offset reached.
        const ssize_t wrote =
            ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}
