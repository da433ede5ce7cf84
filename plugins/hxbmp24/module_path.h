// Where this library was loaded from, and the Omni palette that lives beside it.
#ifndef HXBMP24_MODULE_PATH_H
#define HXBMP24_MODULE_PATH_H

#include <string>

namespace hxbmp24 {

// The absolute file name of this library, fixed when it was loaded; empty if unknown.
const std::string& ModuleFileName();

// <folder of the library>/<library base name without extension>/omni.pal
std::string OmniPalettePath();

} // namespace hxbmp24

#endif
