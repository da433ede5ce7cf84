// The options record of the colour-reduction filter. The host keeps it as an opaque block;
// its layout is fixed because the host copies it byte for byte between instances' working
// copies and the record must mean the same thing after every copy.
#ifndef HXBMP24_OPTIONS_H
#define HXBMP24_OPTIONS_H

#include "mrpplugin.h"

#include <cstddef>
#include <cstdint>

namespace hxbmp24 {

class DitherStream;

inline constexpr int kMaxColours = 256;
inline constexpr std::size_t kPathCapacity = 260;

struct Hxbmp24Options {
    uint32_t size;
    int32_t useOmni;                 // 1: the Omni palette, 0: the file named in palettePath
    char palettePath[kPathCapacity]; // NUL-terminated
    int32_t colourCount;             // 0..256 meaningful entries of palette
    MRPRGBQUAD palette[kMaxColours]; // blue, green, red, reserved
    DitherStream* stream;            // owned here between OpenFilterStream and Close
};

static_assert(offsetof(Hxbmp24Options, useOmni) == 4);
static_assert(offsetof(Hxbmp24Options, palettePath) == 8);
static_assert(offsetof(Hxbmp24Options, colourCount) == 268);
static_assert(offsetof(Hxbmp24Options, palette) == 272);
static_assert(offsetof(Hxbmp24Options, stream) == 1296);
static_assert(sizeof(Hxbmp24Options) == 1296 + sizeof(void*));

inline constexpr uint32_t kOptionsSize = sizeof(Hxbmp24Options);
inline constexpr uint32_t kImageFormatSize = sizeof(MRPIMAGEDATAFORMAT);
inline constexpr uint32_t kFilterDataSize = sizeof(MRPFILTERDATA);
inline constexpr uint32_t kPluginInfoSize = sizeof(MRPPLUGININFO);
inline constexpr uint32_t kEditFilterInfoSize = sizeof(MRPEDITFILTERINFO);

} // namespace hxbmp24

#endif
