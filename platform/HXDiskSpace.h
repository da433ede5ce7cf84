// Free space on the file system that holds a path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// Bytes available to this user on the file system of `path` (a file or a folder); nullopt
// when the path cannot be examined.
std::optional<uint64_t> FreeDiskSpace(const std::filesystem::path& path);
