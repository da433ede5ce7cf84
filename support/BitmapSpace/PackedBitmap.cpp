/*
 * Computes raster sizes without overflow and builds empty packed bitmaps. CreatePacked runs an
 * operation object in three steps: the precondition checks the arguments and stores the image size
 * in m_image, the body allocates the block and writes its header from that size, and the
 * postcondition reads the header back. Failures leave as exceptions.
 */
#include "BitmapSpace/PackedBitmap.h"

#include <cstring>
#include <limits>

#include "ExceptionSpace/Exceptions.h"

namespace BitmapSpace {

using namespace ExceptionSpace;

GeneralSpace::Bool IsSupported(const BitmapInfo& info) {
    return GeneralSpace::ToBool(info.biPlanes == 1 &&
                                (info.biBitCount == 8 || info.biBitCount == 24) &&
                                info.biCompression == MRP_BI_RGB);
}

std::optional<uint64_t> RasterBytesWithin(int64_t width, int64_t height, int bits, uint64_t limit) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const uint64_t rowWidth = MRPRowStride(width, bits == 24 ? 24 : 8);
    // Dividing the limit avoids a product that could wrap. With rows of 16 bytes and a limit of
    // 100, 100 / 16 = 6, so height 6 passes with 96 bytes and 7 is refused.
    if (rowWidth > limit || static_cast<uint64_t>(height) > limit / rowWidth) {
        return std::nullopt;
    }
    return rowWidth * static_cast<uint64_t>(height);
}

namespace {

// The operation's steps: precondition, body, postcondition.
class CreatePackedOperation {
public:
    CreatePackedOperation(int32_t width, int32_t height, uint16_t bits,
                          GeneralSpace::HeapArray<unsigned char>& target)
        : m_width(width), m_height(height), m_bits(bits), m_target(target) {}

    void Run() {
        Precondition();
        Body();
        Postcondition();
    }

private:
    void Precondition() {
        // Tested before the size, because RasterBytesWithin would treat any other bit count as 8.
        if (m_bits != 8 && m_bits != 24) {
            Throw<ExceptionSpace::Precondition>("A packed bitmap has 8 or 24 bits per pixel");
        }
        // Leaves room for header and colour table, so the 32-bit sum in Body cannot wrap. The
        // table is subtracted for 24 bits as well, which keeps one limit for both depths.
        const uint64_t limit = std::numeric_limits<uint32_t>::max() - kInfoSize - kColourTableSize;
        const auto image = RasterBytesWithin(m_width, m_height, m_bits, limit);
        if (!image) {
            Throw<Parameter>("A packed bitmap needs a width and height from 1 to its size limit");
        }
        m_image = static_cast<uint32_t>(*image);
    }

    void Body() {
        const uint32_t image = m_image;
        const uint32_t colours = m_bits == 8 ? kColourTableSize : 0;
        BitmapInfo info{};
        info.biSize = kInfoSize;
        info.biWidth = m_width;
        info.biHeight = m_height;
        info.biPlanes = 1;
        info.biBitCount = m_bits;
        info.biCompression = MRP_BI_RGB;
        info.biSizeImage = image;
        info.biClrUsed = m_bits == 8 ? 256 : 0;
        // The target is first touched here, so arguments refused by the precondition leave its old
        // contents in place.
        m_target.Allocate(kInfoSize + colours + image);
        std::memcpy(m_target.Data(), &info, sizeof info);
    }

    void Postcondition() const {
        // The count is tested first so that the header is read only from a block long enough to
        // hold it.
        if (m_target.Count() < kInfoSize || !IsSupported(InfoOf(m_target))) {
            Throw<ExceptionSpace::Postcondition>();
        }
    }

    int32_t m_width;
    int32_t m_height;
    uint16_t m_bits;
    GeneralSpace::HeapArray<unsigned char>& m_target;
    uint32_t m_image = 0;
};

} // namespace

void CreatePacked(int32_t width, int32_t height, uint16_t bits,
                  GeneralSpace::HeapArray<unsigned char>& target) {
    CreatePackedOperation(width, height, bits, target).Run();
}

} // namespace BitmapSpace
