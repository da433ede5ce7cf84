// A file opened by path, read and written in bytes. Failures to open, write or seek throw
// Environment; reading stops quietly at the end of the file. While a File is open, other
// Files may read the same file but not write it: opening for reading fails while another
// File has it open for writing, and opening for writing fails while any other File has it
// open (advisory flock locks, which programs that take none do not see).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace FileSpace {

class File {
public:
    enum class Mode { Read, ReadWrite, ReadWriteCreate };

    File() = default;
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // ReadWriteCreate creates a missing file and keeps an existing file's contents.
    void Open(const std::string& path, Mode mode);
    bool IsOpen() const { return m_fd >= 0; }
    // Up to size bytes; fewer only at the end of the file.
    std::size_t Read(void* buffer, std::size_t size);
    void Write(const void* buffer, std::size_t size);
    void Seek(int64_t offset);
    uint64_t Length() const;
    void Close();
    // Closes without reporting any error.
    void Abort() noexcept;

private:
    int m_fd = -1;
};

} // namespace FileSpace
