// Whole-file reads for the still-image module; writes go through HXWriteFileReplacing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Reads at most `limit` bytes from the start of the file into `bytes` (whose capacity is
// reused); false, with `bytes` empty, when it cannot be opened or is not a plain file.
bool HXReadFileBytes(std::string_view path, std::size_t limit, std::vector<uint8_t>& bytes);
