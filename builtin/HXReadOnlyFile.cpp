/*
 * Keeps one descriptor together with the file size found on opening, and serves reads by absolute
 * offset with pread, which doesn't move a shared file position, so reads may come in any order.
 */
#include "HXReadOnlyFile.h"

#include <cerrno>
#include <string>
#include <unistd.h>

#include "mrpinputfile.h"

HXReadOnlyFile::~HXReadOnlyFile() {
    Close();
}

bool HXReadOnlyFile::Open(std::string_view path) {
    Close();
    off_t size = 0;
    const int fd = MRPOpenInputFile(std::string(path).c_str(), &size);
    if (fd < 0) {
        return false;
    }
    m_fd = fd;
    m_size = static_cast<uint64_t>(size);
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
    // Subtracting only once offset is known to be within the size avoids the wraparound that
    // offset plus length could cause.
    if (m_fd < 0 || offset > m_size || bytes.size() > m_size - offset) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(m_fd, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
        // An interrupted call is simply repeated; a result of zero means the file ended early and
        // fails.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}
