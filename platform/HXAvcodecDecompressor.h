// Any other FourCC: decoded with libavcodec, the FourCC mapped to a codec through
// libavformat's RIFF video tag table, written as bottom-up BGR24 rows or, for decoders that
// produce colour indices, as 8-bit frames with their colour table.
#pragma once

#include <memory>

#include "HXDecompressor.h"

std::unique_ptr<HXDecompressorHandler> MakeAvcodecHandler();
