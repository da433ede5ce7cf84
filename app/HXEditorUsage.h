// The editor's --help text and the options it answers before any window is made, so that
// they work without a display.
#pragma once

#include <span>
#include <string_view>

std::string_view EditorUsageText();

enum class HXEarlyOption { None, Help, Version };

// --help or --version anywhere among the arguments (the program's name excluded).
HXEarlyOption FindEarlyOption(std::span<char* const> arguments);
