// Reading one still as a frame for a movie built from stills: the built-in readers first, then
// the registered import filters that read single pictures (plug-in still formats), so every
// still format the program opens can take part in a build.
#pragma once

#include <memory>
#include <string_view>

#include "HXBuildVideoSource.h"

class HXFilterRegistry;
class HXPackedBitmap;

// The picture of a one-frame video import as an 8- or 24-bit frame; null when no filter reads
// the file as one. Filters named for the file's extension are asked first.
std::unique_ptr<HXPackedBitmap> HXLoadStillThroughFilters(HXFilterRegistry& registry,
                                                          std::string_view path);

// A reader for HXBuildVideoSource over the registry, which must outlive it.
HXStillReader HXStillReaderFor(HXFilterRegistry& registry);
