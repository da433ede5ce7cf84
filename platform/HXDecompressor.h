// Decoding of one video frame from one image format into another, in the manner of an
// installable video decompressor: located once for a pair of image headers, then fed frame
// after frame. Implementations keep whatever state the stream needs between frames.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "mrpmedia.h"

// A frame as a decompressor reads it. `bits` spans exactly the bytes that belong to the frame
// (for compressed frames the image size the header states).
struct HXImageSource {
    const MRPBITMAPINFOHEADER* header = nullptr;
    std::span<const MRPRGBQUAD> colours;
    std::span<const uint8_t> bits;
};

// A frame as a decompressor writes it. `bits` spans the room available, at least the full
// uncompressed image; `colours` the room of the colour table (empty above 8 bits).
struct HXImageTarget {
    const MRPBITMAPINFOHEADER* header = nullptr;
    std::span<MRPRGBQUAD> colours;
    std::span<uint8_t> bits;
};

class HXDecompressor {
public:
    virtual ~HXDecompressor() = default;
    // Decodes one frame. `hurry` says the frame will not be shown, so display work may be
    // skipped; state that later frames depend on is still kept. False on damaged data or
    // when a buffer does not fit the headers the decompressor was opened for.
    virtual bool Decompress(const HXImageSource& in, const HXImageTarget& out, bool hurry) = 0;
};

// One kind of decompressor: answers whether it handles a pair of headers and opens itself for
// one. Both calls only look at the 40-byte headers.
class HXDecompressorHandler {
public:
    virtual ~HXDecompressorHandler() = default;
    virtual bool CanDecompress(const MRPBITMAPINFOHEADER& from,
                               const MRPBITMAPINFOHEADER& to) const = 0;
    virtual std::unique_ptr<HXDecompressor> Open(const MRPBITMAPINFOHEADER& from,
                                                 const MRPBITMAPINFOHEADER& to) const = 0;
};
