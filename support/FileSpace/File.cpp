#include "FileSpace/File.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ExceptionSpace/Exceptions.h"
#include "mrpinputfile.h"

namespace FileSpace {

using ExceptionSpace::Environment;
using ExceptionSpace::Throw;

File::~File() {
    Abort();
}

void File::Open(const std::string& path, Mode mode) {
    Abort();
    int flags = 0;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    case Mode::ReadWriteCreate:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    // Only a regular file: a pipe or a device under the name would hold a read for ever.
    m_fd = MRPOpenRegularFile(path.c_str(), flags, 0644, nullptr);
    if (m_fd < 0) {
        Throw<Environment>();
    }
    // Others may read but not write: a reader shares the file with other readers, a writer
    // has it alone. The lock is advisory, so it holds off every opener that takes these
    // locks (this library in any process) and no one else.
    // A file system without such locks opens the file unshared rather than not at all.
    const int share = mode == Mode::Read ? LOCK_SH : LOCK_EX;
    if (::flock(m_fd, share | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        Abort();
        Throw<Environment>();
    }
}

std::size_t File::Read(void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(m_fd, bytes + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Throw<Environment>();
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void File::Write(const void* buffer, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(m_fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            Throw<Environment>();
        }
        done += static_cast<std::size_t>(put);
    }
}

void File::Seek(int64_t offset) {
    if (m_fd < 0 || ::lseek(m_fd, offset, SEEK_SET) < 0) {
        Throw<Environment>();
    }
}

uint64_t File::Length() const {
    struct stat status {};
    if (m_fd < 0 || ::fstat(m_fd, &status) != 0) {
        Throw<Environment>();
    }
    return static_cast<uint64_t>(status.st_size);
}

void File::Close() {
    if (m_fd >= 0) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            Throw<Environment>();
        }
    }
}

void File::Abort() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace FileSpace
