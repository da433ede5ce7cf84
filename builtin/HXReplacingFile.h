// A file written beside its target under a temporary name and renamed over the target only
// when everything was written, so a failed or abandoned write leaves no partial file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class HXReplacingFile {
public:
    HXReplacingFile() = default;
    // Removes the temporary file unless Commit succeeded.
    ~HXReplacingFile();
    HXReplacingFile(const HXReplacingFile&) = delete;
    HXReplacingFile& operator=(const HXReplacingFile&) = delete;

    bool Create(std::string_view target);
    bool IsOpen() const { return m_fd >= 0; }
    bool Write(std::span<const uint8_t> bytes);
    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Flushes, closes and renames over the target; on failure the temporary file is removed.
    bool Commit();
    void Abandon();

private:
    int m_fd = -1;
    std::string m_target;
    std::string m_temporary;
};
