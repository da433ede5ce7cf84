// A JSON string literal for a UTF-8 text.
#pragma once

#include <string>
#include <string_view>

std::string JsonString(std::string_view text);
