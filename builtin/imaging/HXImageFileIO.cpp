/*
 * Reads the leading bytes of a file into the caller's reusable buffer, while a scoped descriptor
 * closes the file on every way out.
 */
#include "HXImageFileIO.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <unistd.h>

#include "mrpinputfile.h"

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    // A copy would close the same descriptor a second time.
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
    off_t length = 0;
    FileDescriptor file(MRPOpenInputFile(std::string(path).c_str(), &length));
    if (file.Get() < 0) {
        bytes.clear();
        return false;
    }
    const auto size = static_cast<std::size_t>(length);
    // With a limit of 4096, a 10000-byte file asks for 4096 bytes and a 300-byte file for 300.
    bytes.resize(std::min(size, limit));
    // A file that shrank while being read keeps what is there.
    const std::size_t done = MRPReadInputFile(file.Get(), bytes.data(), bytes.size());
    bytes.resize(done);
    return true;
}
