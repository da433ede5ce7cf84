// The mrpsupport filters as the benchmarks run them: one filter object per run, applied to
// 24-bit packed frames as a plug-in's Filter call applies it (source into target).
#pragma once

#include <memory>
#include <string>

#include "GeneralSpace/HeapArray.h"

namespace mrpbench {

using Packed = GeneralSpace::HeapArray<unsigned char>;

class FrameFilter {
public:
    virtual ~FrameFilter() = default;
    virtual void Apply(Packed& source, Packed& target) = 0;
};

// "brightness", "contrast", "rgb", "texture" or "watermark"; the last two lay `tile` (a BMP
// file) over the frame. Null for an unknown name.
std::unique_ptr<FrameFilter> MakeFilter(const std::string& name, const std::string& tile);

// A 24-bit frame with a smooth picture and some grain.
Packed MakeFrame(int width, int height);

} // namespace mrpbench
