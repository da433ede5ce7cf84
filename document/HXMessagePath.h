// A path as a message shows it. A path from a damaged or hostile file can be megabytes long,
// and a message box would lay all of it out; a long path is shown by its start and its end
// (where the file's name is) around an ellipsis.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Paths up to this many bytes are shown whole.
inline constexpr std::size_t kLongestMessagePath = 240;

// The path itself when it is short; otherwise its first and last bytes around "…", cut
// between characters, at most kLongestMessagePath bytes in all.
std::string MessagePath(std::string_view path);
