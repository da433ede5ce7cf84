/*
 * Holds one descriptor to a regular file. Open records the size at that moment, ReadAt checks
 * requests against it and loops until the span is full, and Close empties the object so that it
 * can be opened again.
 */
#include "HXReadOnlyFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

HXReadOnlyFile::~HXReadOnlyFile() {
    Close();
}

bool HXReadOnlyFile::Open(std::string_view path) {
    Close();
    const std::string name(path);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = static_cast<uint64_t>(status.st_size);
    return true;
}

void HXReadOnlyFile::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        m_size = 0;
    }
}

bool HXReadOnlyFile::ReadAt(uint64_t offset, std::span<uint8_t> bytes) const {
    // Testing the offset first keeps the subtraction from wrapping, and subtracting avoids an
    // overflow in offset plus size.
    if (m_fd < 0 || offset > m_size || bytes.size() > m_size - offset) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(m_fd, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero here means the file has shrunk since Open.
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}
