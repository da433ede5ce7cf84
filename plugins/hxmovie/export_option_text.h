// The AVI export options as named text, for callers without the options dialog (a command
// line): `codec` by name and `quality` as a whole number.
#pragma once

#include <string>
#include <string_view>

#include "export_options.h"

namespace hxmovie {

// Sets one option in `options`; false with a one-line reason naming the key and what it allows,
// `options` then unchanged.
bool SetAviOptionText(AviExportOptions& options, std::string_view key, std::string_view value,
                      std::string& error);

} // namespace hxmovie
