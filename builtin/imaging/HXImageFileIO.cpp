/*
 * Reads the start of a plain file into the caller's vector. A small owner object holds the
 * descriptor, so every return path closes it, and the loop gathers short reads until the wanted
 * size or the end.
 */
#include "HXImageFileIO.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    // A copy would close the same descriptor twice.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool HXReadFileBytes(std::string_view path, std::size_t limit, std::vector<uint8_t>& bytes) {
    // The view need not end in a null character, so open gets a string copy.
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
        // A signal came before any byte was read, so the same read is tried again.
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
