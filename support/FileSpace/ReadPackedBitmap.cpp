/*
 * Loads a .bmp file into one memory block that holds an info header, a colour table for 8-bit
 * pictures, and the rows. The path is opened twice: a probe reads the header size at offset 14 and
 * lets only 12 or 40 through, then that size picks one of two readers, which starts again from the
 * beginning. Each reader checks the claimed sides against the file's length before the block is
 * created, then reads the rows straight into it. A last check looks at the finished header in
 * target.
 */
#include "FileSpace/ReadPackedBitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "BitmapSpace/PackedMemory.h"
#include "ExceptionSpace/Exceptions.h"
#include "FileSpace/CSimpleFile.h"

namespace FileSpace {

using namespace ExceptionSpace;
using BitmapSpace::BitmapInfo;
using BitmapSpace::kColourTableSize;
using BitmapSpace::kInfoSize;

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr uint32_t kOs2HeaderSize = 12;
constexpr const char* kNotABitmap = "The file is not a bitmap";
constexpr const char* kTooLarge = "The bitmap is too large";
constexpr const char* kTooShort = "The bitmap file ends inside its header";
constexpr const char* kTooShortForRows = "The bitmap file is too short for its picture";

// The shift works on int, so the high byte is not lost: 0x42 followed by 0x4D gives 0x4D42, the
// mark that ReadFileHeader looks for.
uint16_t Word(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// The high word is widened to unsigned before the shift; as a promoted int, 0x8000 or more would
// be shifted into the sign bit.
uint32_t DoubleWord(const unsigned char* bytes) {
    return static_cast<uint32_t>(Word(bytes)) | static_cast<uint32_t>(Word(bytes + 2)) << 16;
}

// The header size at offset 14; a file too short to hold it is refused like a wrong size.
uint32_t ProbeHeaderSize(const std::string& path) {
    File probe;
    probe.Open(path, File::Mode::Read);
    probe.Seek(kFileHeaderSize);
    unsigned char size[4];
    if (probe.Read(size, sizeof size) != sizeof size) {
        Throw<Precondition>();
    }
    // An explicit Close throws if closing fails, where the destructor would drop the error.
    probe.Close();
    return DoubleWord(size);
}

// Leaves the file at offset 14, where both readers go on with the info header. The length is
// tested first, so Word does not look at bytes that were not read.
void ReadFileHeader(CSimpleFile& file) {
    unsigned char header[kFileHeaderSize];
    if (file.Read(header, sizeof header) != sizeof header || Word(header) != 0x4D42) {
        Throw<Parameter>(kNotABitmap);
    }
}

// Sides that are not positive are left to the creation of the bitmap, which names them. A
// file that ends inside its rows is still read, but its header may not claim rows out of all
// proportion to the bytes it holds: a few bytes must not cost hundreds of megabytes.
void CheckRasterSize(int64_t width, int64_t height, int bits, const File& file,
                     uint64_t rowsStart) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const auto raster = BitmapSpace::RasterBytesWithin(width, height, bits, kLargestBitmapRaster);
    if (!raster) {
        Throw<Parameter>(kTooLarge);
    }
    const uint64_t length = file.Length();
    // A file that ends before its rows holds none of them; the plain unsigned subtraction would
    // wrap to a huge number.
    const uint64_t held = length > rowsStart ? length - rowsStart : 0;
    // A raster of 2 MiB gives 2097152 / 1024 = 2048, so 2047 held bytes are refused and 2048
    // accepted. A raster of exactly 1 MiB passes whatever the file holds.
    if (*raster > kAlwaysReadRaster && *raster / kLargestRasterPerFileByte > held) {
        Throw<Parameter>(kTooShortForRows);
    }
}

// Swaps rows from the outside in: of five rows, 0 and 4, then 1 and 3, while the middle one stays.
// count must be at least 1, as count - 1 would wrap for 0.
void ReverseRows(unsigned char* rows, std::size_t rowWidth, std::size_t count) {
    std::vector<unsigned char> spare(rowWidth);
    for (std::size_t top = 0, bottom = count - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = rows + top * rowWidth;
        unsigned char* b = rows + bottom * rowWidth;
        std::memcpy(spare.data(), a, rowWidth);
        std::memcpy(a, b, rowWidth);
        std::memcpy(b, spare.data(), rowWidth);
    }
}

void ReadOs2(const std::string& path, GeneralSpace::HeapArray<unsigned char>& target) {
    CSimpleFile file;
    file.OpenRead(path);
    ReadFileHeader(file);
    unsigned char header[16];
    if (file.Read(header, sizeof header) < kOs2HeaderSize) {
        Throw<Parameter>(kTooShort);
    }
    const uint16_t width = Word(header + 4);
    const uint16_t height = Word(header + 6);
    const uint16_t bits = Word(header + 10);
    CheckRasterSize(width, height, bits, file,
                    kFileHeaderSize + kOs2HeaderSize + (bits == 8 ? 256 * 3 : 0));
    BitmapSpace::CreatePacked(width, height, bits, target);
    // The header read asks for 16 bytes, up to four more than the header has, so the position goes
    // back to offset 26, where the colours or rows start.
    file.Seek(kFileHeaderSize + kOs2HeaderSize);
    unsigned char* block = target.Data();
    if (bits == 8) {
        // Zeroed first, so colours missing from a short file come out black. File entries have
        // three bytes and the block's have four, hence the copy one by one.
        unsigned char entries[256 * 3]{};
        file.Read(entries, sizeof entries);
        auto* colours = reinterpret_cast<MRPRGBQUAD*>(block + kInfoSize);
        for (int i = 0; i < 256; ++i) {
            colours[i] = {entries[i * 3], entries[i * 3 + 1], entries[i * 3 + 2], 0};
        }
    }
    BitmapSpace::PackedMemory memory;
    memory.Initialize(BitmapSpace::InfoOf(target));
    file.Read(memory.RasterStart(), memory.RasterSize());
    file.Close();
}

// The rows follow the colour table directly. An 8-bit file whose header counts fewer than
// 256 colours carries only those: reading 256 would take its first rows for colours.
void ReadWindows(const std::string& path, GeneralSpace::HeapArray<unsigned char>& target) {
    CSimpleFile file;
    file.OpenRead(path);
    ReadFileHeader(file);
    BitmapInfo header{};
    if (file.Read(&header, sizeof header) != sizeof header) {
        Throw<Parameter>(kTooShort);
    }
    BitmapSpace::PackedMemory check;
    check.Initialize(header);
    const bool topDown = header.biHeight < 0;
    // Widened before the negation, because -2147483648 has no positive counterpart in 32 bits.
    const int64_t height = topDown ? -int64_t{header.biHeight} : header.biHeight;
    uint32_t colours = 0;
    if (header.biBitCount == 8) {
        // With 16 colours used, the table takes 64 bytes and the rows start at 14 + 40 + 64 = 118.
        // The cap of 256 keeps the later read within the block's table.
        colours = header.biClrUsed == 0 ? 256 : std::min<uint32_t>(header.biClrUsed, 256);
    }
    CheckRasterSize(header.biWidth, height, header.biBitCount, file,
                    kFileHeaderSize + kInfoSize + colours * sizeof(MRPRGBQUAD));
    BitmapSpace::CreatePacked(header.biWidth, static_cast<int32_t>(height), header.biBitCount,
                              target);

    // The file's header is about to replace the created one, so that its other fields carry over.
    // Height, image size and colour count must first be taken from the block, since the file may
    // give a negative height or a shorter table.
    BitmapInfo& info = BitmapSpace::InfoOf(target);
    const uint32_t rasterSize = info.biSizeImage;
    header.biHeight = info.biHeight;
    header.biSizeImage = rasterSize;
    if (header.biBitCount == 8) {
        header.biClrUsed = 256;
    }
    std::memcpy(&info, &header, sizeof header);
    unsigned char* block = target.Data();
    file.Read(block + kInfoSize, colours * sizeof(MRPRGBQUAD));
    // The block keeps room for all 256 colours even if the file has fewer, so the rows start after
    // the full table.
    unsigned char* rows = block + kInfoSize + (header.biBitCount == 8 ? kColourTableSize : 0);
    const std::size_t got = file.Read(rows, rasterSize);
    file.Close();
    // Missing rows of a short top-down file are the picture's lowest; the reversal moves their
    // zeros to the start of the block, which is the bottom in bottom-up order.
    if (topDown && got > 0) {
        const auto rowWidth =
            static_cast<std::size_t>(BitmapSpace::RowWidth(info.biWidth, info.biBitCount));
        ReverseRows(rows, rowWidth, static_cast<std::size_t>(info.biHeight));
    }
}

// The operation's steps: precondition (the probe), body, postcondition.
class ReadOperation {
public:
    ReadOperation(const std::string& path, GeneralSpace::HeapArray<unsigned char>& target)
        : m_path(path), m_target(target) {}

    // The order matters: Precondition sets m_headerSize, which Body uses to choose the reader.
    void Run() {
        Precondition();
        Body();
        Postcondition();
    }

private:
    void Precondition() {
        m_headerSize = ProbeHeaderSize(m_path);
        if (m_headerSize != kOs2HeaderSize && m_headerSize != kInfoSize) {
            // Qualified, because inside this class the plain name means the method.
            Throw<ExceptionSpace::Precondition>();
        }
    }
    void Body() {
        if (m_headerSize == kOs2HeaderSize) {
            ReadOs2(m_path, m_target);
        } else {
            ReadWindows(m_path, m_target);
        }
    }
    void Postcondition() const {
        // The count is tested first, so that InfoOf is not used on a block too small for a header.
        if (m_target.Count() < kInfoSize ||
            !BitmapSpace::IsSupported(BitmapSpace::InfoOf(m_target))) {
            Throw<ExceptionSpace::Postcondition>();
        }
    }

    // Both references must outlive the object; ReadPackedBitmap uses it up within one statement.
    const std::string& m_path;
    GeneralSpace::HeapArray<unsigned char>& m_target;
    uint32_t m_headerSize = 0;
};

} // namespace

void ReadPackedBitmap(const std::string& path, GeneralSpace::HeapArray<unsigned char>& target) {
    ReadOperation(path, target).Run();
}

} // namespace FileSpace
