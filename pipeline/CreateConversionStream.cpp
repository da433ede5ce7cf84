#include "HXFormatConversionStream.h"

std::unique_ptr<HXFormatConversionStream> CreateConversionStream(const MRPSTREAMINFO*,
                                                                 const MRPSTREAMINFO*) {
    return nullptr;
}
