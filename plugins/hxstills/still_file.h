// Whole files in and out: a still is read into memory in one go (only from a regular file and
// never waiting on one) and written through a descriptor in full.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hxstills {

// No still this library reads is larger on the disk.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

// False with the reason in `error` when the file cannot be read whole.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& error);
// The first bytes of a file, for recognising its format; empty when it cannot be read.
std::vector<uint8_t> ReadFileHead(const char* path, std::size_t count);
// Writes every byte, going on after short writes and interruptions.
bool WriteAll(int fd, std::span<const uint8_t> bytes);

} // namespace hxstills
