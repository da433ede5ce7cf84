/*
 * Moves whole files between descriptors and memory. Both readers go through OpenRegular, which
 * hands back a descriptor only for a regular file, and through ReadUpTo, which gathers partial
 * reads; the Descriptor object then closes the file on each way out. errno carries the reason from
 * OpenRegular to ReadWholeFile, so nothing that may change it can come between them.
 */
#include "still_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hxstills {

namespace {

// Closes the descriptor it holds.
class Descriptor {
public:
    // Takes a negative number too, so the result of a failed open can be stored before it is
    // tested.
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// O_NONBLOCK so that a pipe or a device under the name cannot hold the open; such a file is
// then refused by its type.
int OpenRegular(const char* path, struct stat& status) {
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        // Set after the close, which may itself change errno; ReadWholeFile turns EINVAL into its
        // own wording.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::size_t ReadUpTo(int fd, uint8_t* target, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, target + done, count - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file and a negative count an error; both end the loop, and the
        // caller sees only a count below the one it asked for.
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& error) {
    struct stat status {};
    const Descriptor file(OpenRegular(path, status));
    if (file.Get() < 0) {
        error = errno == EINVAL ? "it is no regular file" : std::strerror(errno);
        return false;
    }
    const auto size = static_cast<uint64_t>(status.st_size);
    // Tested before the resize, so the size on disk cannot ask for more than 1 GiB of memory.
    if (size > kMaxFileBytes) {
        error = "the file is larger than 1 GiB";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    // The size dates from the fstat, so a file that shrinks in the meantime comes up short here
    // and is refused.
    if (ReadUpTo(file.Get(), bytes.data(), bytes.size()) != bytes.size()) {
        error = "the file could not be read to its end";
        return false;
    }
    return true;
}

std::vector<uint8_t> ReadFileHead(const char* path, std::size_t count) {
    struct stat status {};
    const Descriptor file(OpenRegular(path, status));
    std::vector<uint8_t> head;
    if (file.Get() >= 0) {
        head.resize(count);
        // Cuts the buffer to what was read: 12 bytes asked of a 5-byte file give 5.
        head.resize(ReadUpTo(file.Get(), head.data(), count));
    }
    return head;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes counts as failure, since retrying it could loop forever.
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

} // namespace hxstills
