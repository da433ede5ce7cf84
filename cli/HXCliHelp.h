// The --help texts of mirastel-cli and its commands.
#pragma once

#include <string_view>

// The text for one command; the overview for an empty or unknown name.
std::string_view HelpText(std::string_view command);
