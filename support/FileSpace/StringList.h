// The byte format of a serialised list of strings, as the installed-bitmap list files hold
// it: a 16-bit count (0xFFFF then a 32-bit count from 0xFFFF on), then each string as its
// length and its bytes without a terminator. A length below 255 is one byte; below 0xFFFE it
// is 0xFF and 16 bits; longer ones are 0xFF, 0xFFFF and 32 bits. All values little-endian.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace FileSpace {

std::vector<unsigned char> WriteStringList(std::span<const std::string> strings);
// Throws Parameter "The list file is damaged" when the bytes end inside the list.
// Bytes after the list are ignored.
std::vector<std::string> ReadStringList(std::span<const unsigned char> bytes);

} // namespace FileSpace
