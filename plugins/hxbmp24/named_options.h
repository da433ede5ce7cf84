// The named options of the colour-reduction filter, one for each choice of its dialog:
// omni=1 (Use Omni Palette) and file=PATH (Use Palette from File). They are what a project or
// the command line keeps of the dialog's settings.
#ifndef HXBMP24_NAMED_OPTIONS_H
#define HXBMP24_NAMED_OPTIONS_H

#include "hxbmp24_options.h"

#include <string>
#include <string_view>

namespace hxbmp24 {

// Sets one option; false with a one-line message (the key "?" answers the list).
bool SetNamedOption(Hxbmp24Options& options, std::string_view key, std::string_view value,
                    std::string& error);
// The options that give these settings; false when they cannot be written as options (a
// path holding a comma, which separates options).
bool NamedOptionText(const Hxbmp24Options& options, std::string& text);

} // namespace hxbmp24

#endif
