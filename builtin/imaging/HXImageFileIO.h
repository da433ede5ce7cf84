// Whole-file reads and replacing writes for the still-image module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Reads at most `limit` bytes from the start of the file into `bytes` (whose capacity is
// reused); false, with `bytes` empty, when it cannot be opened or is not a plain file.
bool HXReadFileBytes(std::string_view path, std::size_t limit, std::vector<uint8_t>& bytes);

// Writes the bytes to a new file beside the target ("MRP" + random + the target's extension)
// and renames it over the target, so the target is either the old file or the whole new one.
// Write, flush and close errors (a full disk among them) fail and remove the new file.
bool HXWriteFileReplacing(std::string_view path, std::span<const uint8_t> bytes);
