// Filling an options record's palette from the file its path names.
#ifndef HXBMP24_OPTIONS_LOADING_H
#define HXBMP24_OPTIONS_LOADING_H

#include "hxbmp24_options.h"

#include <string_view>

namespace hxbmp24 {

// Copies `path` into the record, truncated to the field; false when it does not fit.
bool StorePath(Hxbmp24Options& options, std::string_view path);

// Loads the record's palette file into its palette and colour count. A file that does not
// load leaves an empty palette: nothing of it is taken.
bool LoadPaletteFromPath(Hxbmp24Options& options);

} // namespace hxbmp24

#endif
