/*
 * Converts image frames by handing an input and an output buffer to a decompressor that the
 * registry finds for the two formats. Construction fixes the pair of formats and asks whether it
 * can be converted; Open takes the decompressor, Convert needs it for each frame, and Close drops
 * it. Convert reads sizes and depths from the headers of the frames themselves, not from the pair
 * kept at construction.
 */
#include "HXBitmapConversionStream.h"

#include <algorithm>
#include <cstring>

#include "HXDecompressorRegistry.h"
#include "HXImageLayout.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"

namespace {

// The colour table a frame holds: what its header says, bounded by the room a frame of its
// depth has.
std::span<MRPRGBQUAD> FrameColours(const HXPackedBitmap& frame) {
    const uint32_t entries = ImageColourEntries(*frame.GetHeader());
    return {frame.GetColours(), entries};
}

} // namespace

HXBitmapConversionStream::HXBitmapConversionStream(const MRPSTREAMINFO* from,
                                                   const MRPSTREAMINFO* to) {
    const MRPBITMAPINFOHEADER* source = StreamInfoImageHeader(from);
    const MRPBITMAPINFOHEADER* target = StreamInfoImageHeader(to);
    // Returning here leaves m_canConvert false and m_registry null; Open tests the flag before it
    // touches the registry.
    if (source == nullptr || target == nullptr) {
        return;
    }
    m_source = *source;
    m_target = *target;
    Locate();
}

HXBitmapConversionStream::HXBitmapConversionStream(const MRPBITMAPINFOHEADER& from,
                                                   const MRPBITMAPINFOHEADER& to,
                                                   HXDecompressorRegistry* registry)
    : m_source(from), m_target(to), m_registry(registry) {
    Locate();
}

HXBitmapConversionStream::~HXBitmapConversionStream() = default;

void HXBitmapConversionStream::Locate() {
    if (m_registry == nullptr) {
        m_registry = &HXDecompressorRegistry::Default();
    }
    m_canConvert = m_registry->CanDecompress(m_source, m_target);
}

bool HXBitmapConversionStream::IsStateless() const {
    if (!m_canConvert || m_source.biCompression != MRP_BI_RGB ||
        m_target.biCompression != MRP_BI_RGB) {
        return false;
    }
    const auto in = ImageLayoutOf(m_source);
    const auto out = ImageLayoutOf(m_target);
    if (!in || !out || in->width != out->width || in->height != out->height) {
        return false;
    }
    const uint32_t from = in->bitCount;
    const uint32_t to = out->bitCount;
    // Copies at 8, 16, 24 or 32 bits and 8 to 24 count as stateless; 24 to 8, 16 to 24 or a 4-bit
    // copy do not.
    const bool copy = from == to && (from == 8 || from == 16 || from == 24 || from == 32);
    return copy || (from == 8 && to == 24);
}

bool HXBitmapConversionStream::Open() {
    if (!m_canConvert) {
        return false;
    }
    // Opening twice keeps the first decompressor and takes no count, so a single Close ends it.
    if (!m_decompressor) {
        m_decompressor = m_registry->Locate(m_source, m_target);
    }
    return m_decompressor != nullptr;
}

bool HXBitmapConversionStream::Close() {
    const bool wasOpen = m_decompressor != nullptr;
    m_decompressor.reset();
    return wasOpen;
}

bool HXBitmapConversionStream::Convert(HXStreamBuffer& inBuffer, HXStreamBuffer& outBuffer,
                                       bool hurry) {
    // The casts below are unchecked and rest on these kind tests. One buffer cannot serve as both
    // sides, because output could overwrite input still to be read.
    if (!m_decompressor || inBuffer.Kind() != MRP_STREAM_VIDEO ||
        outBuffer.Kind() != MRP_STREAM_VIDEO || &inBuffer == &outBuffer) {
        return false;
    }
    auto& in = static_cast<HXPackedBitmap&>(inBuffer);
    auto& out = static_cast<HXPackedBitmap&>(outBuffer);
    MRPBITMAPINFOHEADER* inHeader = in.GetHeader();
    MRPBITMAPINFOHEADER* outHeader = out.GetHeader();
    if (inHeader == nullptr || outHeader == nullptr) {
        return false;
    }
    const auto inLayout = ImageLayoutOf(*inHeader);
    const auto outLayout = ImageLayoutOf(*outHeader);
    if (!inLayout || !outLayout || outHeader->biCompression != MRP_BI_RGB ||
        outLayout->imageSize > out.GetPixelCapacity()) {
        return false;
    }
    for (MRPBITMAPINFOHEADER* header : {inHeader, outHeader}) {
        if (header->biCompression == MRP_BI_RGB) {
            // For uncompressed images the size is worked out from the layout and written into the
            // frame's own header, whatever stood there before, so the decompressor sees a size
            // that matches the dimensions.
            header->biSizeImage = static_cast<uint32_t>(ImageLayoutOf(*header)->imageSize);
        }
    }
    // Compressed frames say how many bytes they hold; never more than the frame has room for.
    const std::size_t inBytes = inHeader->biCompression == MRP_BI_RGB
                                    ? inLayout->imageSize
                                    : std::size_t{inHeader->biSizeImage};
    if (inBytes > in.GetPixelCapacity()) {
        return false;
    }
    const std::span<MRPRGBQUAD> inColours = FrameColours(in);
    const std::span<MRPRGBQUAD> outColours = FrameColours(out);
    // Only as many entries as both tables have are copied: 256 in and 16 out copies 16. This comes
    // before Decompress so that it finds the output table already filled.
    const std::size_t shared = std::min(inColours.size(), outColours.size());
    if (shared != 0) {
        std::memmove(outColours.data(), inColours.data(), shared * sizeof(MRPRGBQUAD));
    }
    const HXImageSource source{inHeader, inColours, {in.GetBits(), inBytes}};
    const HXImageTarget target{outHeader, outColours, {out.GetBits(), out.GetPixelCapacity()}};
    return m_decompressor->Decompress(source, target, hurry);
}
