/*
 * Collects output in a temporary file next to the target and puts it in place in one step. Create
 * comes first; Write, WriteAt and Commit return false without it. Abandon closes and removes what
 * is pending, and also runs in the destructor and at the start of Create, so one object can serve
 * several targets in turn.
 */
#include "HXReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The process's file-creation mask, read without changing it: umask() would change it for
// every thread for a moment.
mode_t CreationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            // The digits after the six characters of the label are octal.
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
        }
    }
    return 022;
}

std::string Folder(std::string_view path) {
    // The slash stays on: "a/b.bmp" gives "a/" and "b.bmp" gives "./". Sharing the target's folder
    // lets the later rename stay within one file system.
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string("./")
                                           : std::string(path.substr(0, slash + 1));
}

std::string Extension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, so "v1.2/clip" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return std::string(path.substr(dot));
}

bool WriteFully(int fd, const uint8_t* bytes, std::size_t size, off_t offset, bool positioned) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = positioned
                                    ? ::pwrite(fd, bytes + done, size - done, offset + off_t(done))
                                    : ::write(fd, bytes + done, size - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

HXReplacingFile::~HXReplacingFile() {
    Abandon();
}

bool HXReplacingFile::Create(std::string_view target) {
    Abandon();
    if (target.empty()) {
        return false;
    }
    const std::string extension = Extension(target);
    std::string name = Folder(target) + "MRPXXXXXX" + extension;
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    // The call rewrites the six X characters in place, hence the writable buffer, and needs the
    // suffix length to find them.
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    m_fd = fd;
    m_target = std::string(target);
    m_temporary = pattern.data();
    return true;
}

bool HXReplacingFile::Write(std::span<const uint8_t> bytes) {
    return m_fd >= 0 && WriteFully(m_fd, bytes.data(), bytes.size(), 0, false);
}

bool HXReplacingFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
    return m_fd >= 0 && WriteFully(m_fd, bytes.data(), bytes.size(), off_t(offset), true);
}

bool HXReplacingFile::Commit() {
    if (m_fd < 0) {
        return false;
    }
    struct stat existing {};
    // The temporary file starts readable by its owner alone. It takes the replaced file's
    // permissions, or those of a new file: 0666 under mask 022 gives 0644.
    const mode_t mode = ::stat(m_target.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                 : (0666 & ~CreationMask());
    bool ok = ::fchmod(m_fd, mode) == 0;
    // Each call stands before "&& ok" so that it runs even after a failure and the descriptor is
    // closed. Syncing before the rename keeps the target name from pointing at unwritten data.
    ok = ::fsync(m_fd) == 0 && ok;
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    ok = ok && std::rename(m_temporary.c_str(), m_target.c_str()) == 0;
    if (!ok) {
        ::unlink(m_temporary.c_str());
    }
    m_temporary.clear();
    m_target.clear();
    return ok;
}

void HXReplacingFile::Abandon() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    m_target.clear();
}
