// One video frame as a single block: image header, colour table, bottom-up padded rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "HXStreamBuffer.h"

class HXPackedBitmap;

struct HXRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Drawing belongs to the view; it installs a renderer and frames forward to it.
class HXFrameRenderer {
public:
    virtual ~HXFrameRenderer() = default;
    virtual bool DrawFrame(const HXPackedBitmap& frame, void* target, const HXRect& destination,
                           const HXRect* source, bool foreground) = 0;
};

class HXPackedBitmap final : public HXStreamBuffer {
public:
    // A frame laid out from a header followed by its colour table. Pixels are left
    // uninitialised; an 8-bit or smaller frame always has room for its full table.
    explicit HXPackedBitmap(const MRPBITMAPINFOHEADER* headerWithColours,
                            uint32_t availableColours = 256);
    // The same, from the image header inside a video description.
    explicit HXPackedBitmap(const MRPSTREAMINFO* info);

    struct Borrow {};
    // Wraps a packed image block owned by someone else.
    HXPackedBitmap(void* block, Borrow);

    bool IsValid() const { return m_valid; }

    MRPBITMAPINFOHEADER* GetHeader() const { return static_cast<MRPBITMAPINFOHEADER*>(m_header); }
    MRPRGBQUAD* GetColours() const;
    uint8_t* GetBits() const;
    uint32_t GetHeaderSize() const;
    uint32_t GetImageSize() const;
    // Bytes available for pixel data (compressed frames may use less than a full image).
    std::size_t GetPixelCapacity() const { return m_pixelCapacity; }
    uint32_t GetColourCount() const;
    uint32_t GetRowStride() const;
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    uint16_t BitCount() const;

    bool Draw(void* target, int x, int y, int width, int height, bool foreground) const;
    bool Draw(void* target, const HXRect& destination, const HXRect& source, bool foreground) const;
    static void SetRenderer(HXFrameRenderer* renderer);

    // Nearest-neighbour fill from a frame of the same bit count; false when they differ.
    bool StretchCopyFrom(const HXPackedBitmap& other);
    // Lays the header out again from `source` as a new frame of it would have it, keeping the
    // block (colours and pixels stay as they were); false, with nothing changed, when a new
    // frame would need a block of another size.
    bool ResetHeader(const MRPBITMAPINFOHEADER& source);
    // Trades blocks (header, colours and pixels) with a frame of the same layout, both owning
    // theirs; false, with nothing changed, otherwise. Records point at the old blocks until
    // they are prepared again.
    bool SwapBlocks(HXPackedBitmap& other);

    std::unique_ptr<MRPSTREAMDATA> CreateStreamData() override;
    void PrepareStreamData(MRPSTREAMDATA& data) override;
    void AcceptStreamData(const MRPSTREAMDATA& data) override;
    int Clear() override;
    void SetPalette(const MRPSTREAMINFO* info) override;
    uint32_t Kind() const override { return MRP_STREAM_VIDEO; }

private:
    void Build(const MRPBITMAPINFOHEADER& header, const MRPRGBQUAD* colours, uint32_t colourCount);
    // The block a frame of `source` needs: its header part and pixel room; false for absurd
    // or unsupported dimensions.
    static bool Measure(const MRPBITMAPINFOHEADER& source, std::size_t& headerSize, uint64_t& image,
                        uint64_t& capacity);
    void SetHeader(const MRPBITMAPINFOHEADER& source, uint64_t image);

    std::unique_ptr<std::byte[]> m_block;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::size_t m_pixelCapacity = 0;
    bool m_valid = false;
};
