/*
 * Lays out a video frame as one block, with a 40-byte image header, a colour table and then the
 * pixel rows, and finds each part by offset from the header pointer. Building measures a source
 * header first, then allocates, normalises the header and fills the table; the offsets computed
 * later depend on that normalised header. A frame either owns its block or borrows one, and
 * trading blocks or laying out the header again needs an owned one. Stream records point into the
 * block without owning it, so they must be prepared again once blocks are traded. Drawing goes to
 * one renderer shared by all frames.
 */
#include "HXPackedBitmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "HXStreamInfo.h"
#include "mrprowstride.h"

namespace {

// Shared by every frame and not owned here, so a renderer has to outlive any draw that may still
// be using it.
std::atomic<HXFrameRenderer*> g_renderer{nullptr};

// Above 8 bits a table exists only if biClrUsed says so. At 8 bits or fewer, 0 means the full
// table: 4 bits give 16 entries, and a stated count is capped at 256.
uint32_t TableEntries(const MRPBITMAPINFOHEADER& header) {
    if (header.biBitCount > 8) {
        return header.biClrUsed;
    }
    return header.biClrUsed != 0 ? std::min<uint32_t>(header.biClrUsed, 256)
                                 : (1u << header.biBitCount);
}

// Negating in 64 bits keeps the most negative 32-bit height from overflowing.
uint32_t AbsHeight(const MRPBITMAPINFOHEADER& header) {
    return static_cast<uint32_t>(header.biHeight < 0 ? -int64_t{header.biHeight} : header.biHeight);
}

} // namespace

HXPackedBitmap::HXPackedBitmap(const MRPBITMAPINFOHEADER* headerWithColours,
                               uint32_t availableColours) {
    if (headerWithColours == nullptr) {
        return;
    }
    const auto* colours = reinterpret_cast<const MRPRGBQUAD*>(headerWithColours + 1);
    // Deeper frames carry no table over, so their colours are never read. For the others the
    // caller's limit stops the copy from running past the table it really has.
    const uint32_t count = headerWithColours->biBitCount <= 8
                               ? std::min(TableEntries(*headerWithColours), availableColours)
                               : 0;
    Build(*headerWithColours, colours, count);
}

HXPackedBitmap::HXPackedBitmap(const MRPSTREAMINFO* info) {
    const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info);
    if (header == nullptr) {
        return;
    }
    Build(*header, StreamInfoColours(info), StreamInfoColourCount(info));
}

// m_block stays empty here, which is how ResetHeader and SwapBlocks recognise a borrowed frame and
// refuse it. The capacity is the plain image size, whatever biSizeImage says. With a null block
// the size accessors return 0 and the pointer accessors null.
HXPackedBitmap::HXPackedBitmap(void* block, Borrow) {
    m_header = block;
    if (block != nullptr) {
        m_width = GetHeader()->biWidth;
        m_height = GetHeader()->biHeight;
        m_pixelCapacity = GetImageSize();
    }
    m_valid = true;
}

bool HXPackedBitmap::Measure(const MRPBITMAPINFOHEADER& source, std::size_t& headerSize,
                             uint64_t& image, uint64_t& capacity) {
    // Absurd dimensions come from damaged files; refuse them rather than allocate gigabytes.
    constexpr uint64_t kMaxPixelBytes = uint64_t{1} << 31;
    if (source.biWidth <= 0 || source.biHeight == 0 || source.biBitCount == 0 ||
        source.biBitCount > 32) {
        return false;
    }
    // The product is 64-bit, so a huge width and height reach the limit check below without
    // wrapping.
    image = MRPRowStride(source.biWidth, source.biBitCount) * AbsHeight(source);
    capacity = image;
    // Compressed data may be larger than the plain image, so the bigger size wins. A 320 by 240
    // frame at 24 bits has 230400 bytes; a biSizeImage of 300000 raises the room to 300000, while
    // 5000 leaves it at 230400.
    if (source.biCompression != MRP_BI_RGB) {
        capacity = std::max<uint64_t>(capacity, source.biSizeImage);
    }
    if (capacity == 0 || capacity > kMaxPixelBytes) {
        return false;
    }
    // Room is always made for the full table, even if the source uses fewer colours: at 8 bits 40
    // + 256 * 4 = 1064 bytes.
    const uint32_t entries = source.biBitCount <= 8 ? (1u << source.biBitCount) : 0;
    headerSize = sizeof(MRPBITMAPINFOHEADER) + entries * sizeof(MRPRGBQUAD);
    return true;
}

void HXPackedBitmap::SetHeader(const MRPBITMAPINFOHEADER& source, uint64_t image) {
    MRPBITMAPINFOHEADER& header = *GetHeader();
    header = source;
    header.biSize = sizeof(MRPBITMAPINFOHEADER);
    // Zero makes TableEntries return the full table, so that GetHeaderSize matches the size
    // Measure allocated. An 8-bit source with 16 colours would otherwise put the pixels at byte
    // 104 instead of 1064.
    header.biClrUsed = 0;
    // Compressed frames keep the source's biSizeImage, since it cannot be derived from the
    // dimensions.
    if (header.biCompression == MRP_BI_RGB) {
        header.biSizeImage = static_cast<uint32_t>(image);
    }
    m_width = header.biWidth;
    m_height = header.biHeight;
}

bool HXPackedBitmap::ResetHeader(const MRPBITMAPINFOHEADER& source) {
    std::size_t headerSize = 0;
    uint64_t image = 0;
    uint64_t capacity = 0;
    // Equal sizes are enough; the dimensions may differ. At 24 bits, 320 by 240 and 240 by 320
    // both need 230400 bytes after a 40-byte header, so one block serves either.
    if (!m_block || !m_valid || !Measure(source, headerSize, image, capacity) ||
        headerSize != GetHeaderSize() || capacity != m_pixelCapacity) {
        return false;
    }
    SetHeader(source, image);
    return true;
}

void HXPackedBitmap::Build(const MRPBITMAPINFOHEADER& source, const MRPRGBQUAD* colours,
                           uint32_t colourCount) {
    std::size_t headerSize = 0;
    uint64_t image = 0;
    uint64_t capacity = 0;
    if (!Measure(source, headerSize, image, capacity)) {
        return;
    }
    const uint32_t entries = source.biBitCount <= 8 ? (1u << source.biBitCount) : 0;
    m_block = std::make_unique_for_overwrite<std::byte[]>(headerSize + capacity);
    m_header = m_block.get();
    SetHeader(source, image);
    if (entries != 0) {
        // Entries the source does not supply stay black instead of holding leftover memory.
        std::memset(GetColours(), 0, entries * sizeof(MRPRGBQUAD));
        if (colours != nullptr) {
            std::memcpy(GetColours(), colours, std::min(colourCount, entries) * sizeof(MRPRGBQUAD));
        }
    }
    m_pixelCapacity = static_cast<std::size_t>(capacity);
    m_valid = true;
}

MRPRGBQUAD* HXPackedBitmap::GetColours() const {
    if (m_header == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<MRPRGBQUAD*>(static_cast<std::byte*>(m_header) +
                                         sizeof(MRPBITMAPINFOHEADER));
}

uint32_t HXPackedBitmap::GetColourCount() const {
    return m_header == nullptr ? 0 : TableEntries(*GetHeader());
}

uint32_t HXPackedBitmap::GetHeaderSize() const {
    if (m_header == nullptr) {
        return 0;
    }
    // This is also the offset of the first pixel row from the start of the block.
    return (static_cast<uint32_t>(sizeof(MRPBITMAPINFOHEADER)) + 4 * GetColourCount() + 3) & ~3u;
}

uint8_t* HXPackedBitmap::GetBits() const {
    if (m_header == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<uint8_t*>(m_header) + GetHeaderSize();
}

uint32_t HXPackedBitmap::GetRowStride() const {
    if (m_header == nullptr) {
        return 0;
    }
    return static_cast<uint32_t>(MRPRowStride(GetHeader()->biWidth, GetHeader()->biBitCount));
}

// The size of the uncompressed image, even for a compressed frame; GetPixelCapacity gives the real
// room.
uint32_t HXPackedBitmap::GetImageSize() const {
    if (m_header == nullptr) {
        return 0;
    }
    return GetRowStride() * AbsHeight(*GetHeader());
}

uint16_t HXPackedBitmap::BitCount() const {
    return m_header == nullptr ? 0 : GetHeader()->biBitCount;
}

void HXPackedBitmap::SetRenderer(HXFrameRenderer* renderer) {
    g_renderer.store(renderer);
}

bool HXPackedBitmap::Draw(void* target, int x, int y, int width, int height,
                          bool foreground) const {
    // Loaded once, so the null check and the call use the same pointer even if another thread
    // changes the renderer in between.
    HXFrameRenderer* renderer = g_renderer.load();
    if (renderer == nullptr || m_header == nullptr) {
        return false;
    }
    return renderer->DrawFrame(*this, target, HXRect{x, y, width, height}, nullptr, foreground);
}

bool HXPackedBitmap::Draw(void* target, const HXRect& destination, const HXRect& source,
                          bool foreground) const {
    HXFrameRenderer* renderer = g_renderer.load();
    if (renderer == nullptr || m_header == nullptr) {
        return false;
    }
    return renderer->DrawFrame(*this, target, destination, &source, foreground);
}

// Pixels are copied as whole bytes, so depths below 8 bits are refused along with compressed data.
// The colours are taken over too, as the copied pixel values index the other frame's table.
bool HXPackedBitmap::StretchCopyFrom(const HXPackedBitmap& other) {
    if (m_header == nullptr || other.m_header == nullptr || BitCount() != other.BitCount() ||
        BitCount() % 8 != 0 || GetHeader()->biCompression != MRP_BI_RGB ||
        other.GetHeader()->biCompression != MRP_BI_RGB) {
        return false;
    }
    const uint32_t entries = std::min(GetColourCount(), other.GetColourCount());
    if (entries != 0) {
        std::memcpy(GetColours(), other.GetColours(), entries * sizeof(MRPRGBQUAD));
    }
    const uint32_t bytes = BitCount() / 8;
    const uint64_t w1 = static_cast<uint64_t>(other.Width());
    const uint64_t h1 = AbsHeight(*other.GetHeader());
    const uint64_t w2 = static_cast<uint64_t>(Width());
    const uint64_t h2 = AbsHeight(*GetHeader());
    const uint32_t srcStride = other.GetRowStride();
    const uint32_t dstStride = GetRowStride();
    const uint8_t* src = other.GetBits();
    uint8_t* dst = GetBits();
    for (uint64_t y = 0; y < h2; ++y) {
        // Integer division picks the source row, and the column below works alike: stretching 4
        // columns to 8, column 5 reads 4 * 5 / 8 = 2. The result stays below the source size
        // because y is below h2.
        const uint8_t* srcRow = src + (h1 * y / h2) * srcStride;
        uint8_t* dstRow = dst + y * dstStride;
        for (uint64_t x = 0; x < w2; ++x) {
            std::memcpy(dstRow + x * bytes, srcRow + (w1 * x / w2) * bytes, bytes);
        }
    }
    return true;
}

std::unique_ptr<MRPSTREAMDATA> HXPackedBitmap::CreateStreamData() {
    auto data = std::make_unique<MRPSTREAMDATA>();
    data->kind = MRP_STREAM_VIDEO;
    // For video this field holds the offset of the pixels from the header, not an address as it
    // does for sound.
    data->data = GetHeaderSize();
    data->length = static_cast<uint32_t>(m_pixelCapacity);
    data->header = m_header;
    return data;
}

void HXPackedBitmap::PrepareStreamData(MRPSTREAMDATA& data) {
    // The block may have been traded since the record was made; the room is the whole of it.
    data.header = m_header;
    data.data = GetHeaderSize();
    data.length = static_cast<uint32_t>(m_pixelCapacity);
}

bool HXPackedBitmap::SwapBlocks(HXPackedBitmap& other) {
    // Borrowed blocks fail the first test. As sizes and dimensions must agree, the cached width,
    // height and capacity stay right without being swapped.
    if (!m_block || !other.m_block || !m_valid || !other.m_valid ||
        GetHeaderSize() != other.GetHeaderSize() || m_pixelCapacity != other.m_pixelCapacity ||
        m_width != other.m_width || m_height != other.m_height) {
        return false;
    }
    std::swap(m_block, other.m_block);
    // The header pointer must move with its block, or each frame would point into memory the other
    // one owns.
    std::swap(m_header, other.m_header);
    return true;
}

// The delivered length is not kept: a frame always offers its full capacity.
void HXPackedBitmap::AcceptStreamData(const MRPSTREAMDATA& /*data*/) {}

int HXPackedBitmap::Clear() {
    if (m_header != nullptr) {
        // Clears the whole capacity, beyond the plain image if there is more, and leaves header
        // and colours alone. In a frame with a table, zero pixels show entry 0.
        std::memset(GetBits(), 0, m_pixelCapacity);
    }
    return 0;
}

void HXPackedBitmap::SetPalette(const MRPSTREAMINFO* info) {
    if (m_header == nullptr || BitCount() > 8) {
        return;
    }
    // Only the entries both sides have are replaced; the rest keep their colours. The copy is made
    // in place, so existing records stay usable.
    const uint32_t count = std::min(GetColourCount(), StreamInfoColourCount(info));
    if (count != 0) {
        std::memcpy(GetColours(), StreamInfoColours(info), count * sizeof(MRPRGBQUAD));
    }
}
