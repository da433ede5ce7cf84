// The fuzz input as a file that a reader opens by name like any other. Its bytes live in
// memory, so nothing is left on disk however the process ends; a reader that insists on an
// extension gets a link of that name in a private folder, removed when the process exits or
// a sanitizer stops it, or else by the next fuzzer that starts once the process has ended.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class FuzzScratchFile {
public:
    explicit FuzzScratchFile(std::string_view extension = {});
    ~FuzzScratchFile();
    FuzzScratchFile(const FuzzScratchFile&) = delete;
    FuzzScratchFile& operator=(const FuzzScratchFile&) = delete;

    // Replaces the file's bytes; false when the file could not be made or written.
    bool Write(std::span<const uint8_t> bytes);
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};
