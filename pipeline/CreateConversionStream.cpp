/*
 * Picks the converter for two stream records by their shared kind, video or sound; a null record,
 * differing kinds or any other kind gives a null pointer, which callers must test.
 */
#include "HXBitmapConversionStream.h"
#include "HXFormatConversionStream.h"
#include "HXSoundConversionStream.h"

std::unique_ptr<HXFormatConversionStream> CreateConversionStream(const MRPSTREAMINFO* from,
                                                                 const MRPSTREAMINFO* to) {
    if (from == nullptr || to == nullptr || from->kind != to->kind) {
        return nullptr;
    }
    if (from->kind == MRP_STREAM_VIDEO) {
        return std::make_unique<HXBitmapConversionStream>(from, to);
    }
    if (from->kind == MRP_STREAM_SOUND) {
        return std::make_unique<HXSoundConversionStream>(from, to);
    }
    return nullptr;
}
