// The version the programs report: the project's version, and the commit of the checkout it was
// built from when there was one, e.g. "0.1 (commit 0123456789ab)".
#pragma once

#include <string_view>

std::string_view HXVersionText();
