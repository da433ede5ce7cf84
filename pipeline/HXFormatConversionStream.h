// Converts one buffer of a stream into a buffer of another format of the same kind.
#pragma once

#include <memory>

#include "mrpmedia.h"

class HXStreamBuffer;

class HXFormatConversionStream {
public:
    virtual ~HXFormatConversionStream() = default;
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    // `hurry` lets a decoder skip work for a frame that will not be shown.
    virtual bool Convert(HXStreamBuffer& in, HXStreamBuffer& out, bool hurry) = 0;
    // Whether construction found a converter.
    virtual bool CanConvert() const = 0;
    // Whether Convert keeps nothing from one frame to the next and may run for several
    // frames at once; false unless a conversion is known to be so.
    virtual bool IsStateless() const { return false; }
};

// A bitmap conversion for two video descriptions, a sound conversion for two sound
// descriptions, null for anything else.
std::unique_ptr<HXFormatConversionStream> CreateConversionStream(const MRPSTREAMINFO* from,
                                                                 const MRPSTREAMINFO* to);
