// A file opened for reading with positioned reads, closed when the object goes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

class HXReadOnlyFile {
public:
    HXReadOnlyFile() = default;
    ~HXReadOnlyFile();
    HXReadOnlyFile(const HXReadOnlyFile&) = delete;
    HXReadOnlyFile& operator=(const HXReadOnlyFile&) = delete;

    bool Open(std::string_view path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    uint64_t Size() const { return m_size; }
    // Reads all of `bytes` at `offset`; false on a short read or an error.
    bool ReadAt(uint64_t offset, std::span<uint8_t> bytes) const;

private:
    int m_fd = -1;
    uint64_t m_size = 0;
};
