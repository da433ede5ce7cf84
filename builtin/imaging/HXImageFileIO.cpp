#include "HXImageFileIO.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int Get() const { return m_fd; }
    // Closes now and reports the result, which is where some file systems report lost writes.
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// The process's file-creation mask, read without changing it (umask() would, for every
// thread); 022 when the kernel does not tell.
mode_t CreationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    return 022;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

bool HXReadFileBytes(std::string_view path, std::size_t limit, std::vector<uint8_t>& bytes) {
    FileDescriptor file(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        bytes.clear();
        return false;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        bytes.clear();
        return false;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    bytes.resize(std::min(size, limit));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break; // the file shrank while being read: keep what is there
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return true;
}

bool HXWriteFileReplacing(std::string_view path, std::span<const uint8_t> bytes) {
    const std::string target(path);
    if (target.empty()) {
        return false;
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string extension =
        dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    std::string temporary = folder + "MRPXXXXXX" + extension;

    FileDescriptor file(
        ::mkostemps(temporary.data(), static_cast<int>(extension.size()), O_CLOEXEC));
    if (file.Get() < 0) {
        return false;
    }
    // A replaced file keeps its permissions; a new one gets those of any new file.
    struct stat old {};
    const mode_t mode = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                            ? (old.st_mode & 07777)
                            : (0666 & ~CreationMask());
    bool ok = WriteAll(file.Get(), bytes);
    ok = ok && ::fchmod(file.Get(), mode) == 0;
    ok = ok && ::fsync(file.Get()) == 0;
    ok = file.Close() && ok;
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
    }
    return ok;
}
