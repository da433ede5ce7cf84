// Uncompressed frames: the same depth copied (as a stream changes only its dependency flag
// or row order), and 8-bit indices expanded to 24-bit through the colour table.
#pragma once

#include <memory>

#include "HXDecompressor.h"

std::unique_ptr<HXDecompressorHandler> MakeUncompressedHandler();
