#include "HXImageFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "HXBmpReader.h"
#include "HXBmpWriter.h"
#include "HXImageFileIO.h"
#include "HXImageFrame.h"
#include "HXPackedBitmap.h"
#include "HXPcxReader.h"
#include "HXPcxWriter.h"
#include "HXReplacingFile.h"
#include "HXTgaReader.h"
#include "HXTgaWriter.h"

namespace {

// Every header the readers look at fits in this many bytes.
constexpr std::size_t kHeaderBytes = 4096;
// More than the largest picture allowed (2^28 pixels of 32 bits) takes in its least
// compact form, PCX runs of single escaped bytes.
constexpr std::size_t kMaxFileBytes = std::size_t{9} << 28;
// Load and save buffers up to this size are kept for the next file of the thread.
constexpr std::size_t kKeptBufferBytes = std::size_t{64} << 20;

bool ExtensionIs(std::string_view extension, std::string_view wanted) {
    return std::equal(
        extension.begin(), extension.end(), wanted.begin(), wanted.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Types are told by signature; Targa, which has none, only when nothing else matched and the
// name does not say otherwise.
HXImageFileType RecogniseType(std::span<const uint8_t> bytes, HXImageFileType hint, bool& known) {
    known = true;
    if (HXIsBmpData(bytes)) {
        return HXImageFileType::Bmp;
    }
    if (HXIsPcxData(bytes)) {
        return HXImageFileType::Pcx;
    }
    known = hint == HXImageFileType::Tga;
    return HXImageFileType::Tga;
}

HXImageFileType HintFromPath(std::string_view path) {
    HXImageFileType type = HXImageFileType::Tga;
    return HXImageFileTypeFromExtension(path, type) ? type : HXImageFileType::Tga;
}

} // namespace

bool HXImageFileTypeFromExtension(std::string_view path, HXImageFileType& type) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return false;
    }
    const std::string_view extension = path.substr(dot + 1);
    if (ExtensionIs(extension, "bmp")) {
        type = HXImageFileType::Bmp;
    } else if (ExtensionIs(extension, "pcx")) {
        type = HXImageFileType::Pcx;
    } else if (ExtensionIs(extension, "tga")) {
        type = HXImageFileType::Tga;
    } else {
        return false;
    }
    return true;
}

bool HXReadImageFileInfo(std::string_view path, HXImageFileInfo& info) {
    std::vector<uint8_t> bytes;
    if (!HXReadFileBytes(path, kHeaderBytes, bytes)) {
        return false;
    }
    bool known = false;
    HXImageFileInfo found;
    bool ok = false;
    switch (RecogniseType(bytes, HintFromPath(path), known)) {
    case HXImageFileType::Bmp:
        ok = HXReadBmpInfo(bytes, found);
        break;
    case HXImageFileType::Pcx:
        ok = HXReadPcxInfo(bytes, found);
        break;
    case HXImageFileType::Tga:
        ok = known && HXReadTgaInfo(bytes, found);
        break;
    }
    if (ok) {
        info = found;
    }
    return ok;
}

std::unique_ptr<HXPackedBitmap> HXDecodeImage(std::span<const uint8_t> bytes,
                                              HXImageFileType hint) {
    bool known = false;
    switch (RecogniseType(bytes, hint, known)) {
    case HXImageFileType::Bmp:
        return HXDecodeBmp(bytes);
    case HXImageFileType::Pcx:
        return HXDecodePcx(bytes);
    case HXImageFileType::Tga:
        return known ? HXDecodeTga(bytes) : nullptr;
    }
    return nullptr;
}

std::unique_ptr<HXPackedBitmap> HXLoadImageFile(std::string_view path) {
    // Stills are loaded again and again (every read of an image import does it); keeping the
    // file buffer saves mapping and faulting in fresh pages each time. Larger buffers are
    // given back so that one big picture does not pin its memory.
    thread_local std::vector<uint8_t> bytes;
    std::unique_ptr<HXPackedBitmap> frame;
    // The header is judged first, so a large file that is no picture is never read whole.
    HXImageFileInfo info;
    if (HXReadImageFileInfo(path, info) && HXReadFileBytes(path, kMaxFileBytes, bytes)) {
        frame = HXDecodeImage(bytes, HintFromPath(path));
    }
    if (bytes.capacity() > kKeptBufferBytes) {
        std::vector<uint8_t>().swap(bytes);
    }
    return frame;
}

bool HXLoadImageFileInto(std::string_view path, HXPackedBitmap& frame) {
    const MRPBITMAPINFOHEADER* header = frame.GetHeader();
    if (header == nullptr || header->biCompression != MRP_BI_RGB) {
        return false;
    }
    std::unique_ptr<HXPackedBitmap> loaded = HXLoadImageFile(path);
    if (loaded == nullptr || loaded->Width() != header->biWidth ||
        loaded->Height() != header->biHeight || loaded->BitCount() != header->biBitCount ||
        frame.GetPixelCapacity() < loaded->GetImageSize()) {
        return false;
    }
    if (loaded->BitCount() == 8) {
        const uint32_t entries = std::min<uint32_t>(frame.GetColourCount(), 256);
        std::memcpy(frame.GetColours(), loaded->GetColours(), entries * sizeof(MRPRGBQUAD));
    }
    std::memcpy(frame.GetBits(), loaded->GetBits(), loaded->GetImageSize());
    HXRecycleImageFrame(std::move(loaded));
    return true;
}

namespace {

// The encoding of every save on the thread. Kept between saves for the same reason as the
// load buffer: an export writes one file per frame, and fresh pages for every one of them cost
// more than the encoding.
std::vector<uint8_t>& SaveBuffer() {
    thread_local std::vector<uint8_t> bytes;
    return bytes;
}

// Encodes `frame` and hands the bytes to `write`.
template <typename Write>
bool EncodeAndWrite(const HXPackedBitmap& frame, HXImageFileType type, Write write) {
    std::vector<uint8_t>& bytes = SaveBuffer();
    bool encoded = false;
    switch (type) {
    case HXImageFileType::Bmp:
        encoded = HXEncodeBmp(frame, bytes);
        break;
    case HXImageFileType::Pcx:
        encoded = HXEncodePcx(frame, bytes);
        break;
    case HXImageFileType::Tga:
        encoded = HXEncodeTga(frame, bytes);
        break;
    }
    const bool saved = encoded && write(std::span<const uint8_t>(bytes));
    if (bytes.capacity() > kKeptBufferBytes) {
        std::vector<uint8_t>().swap(bytes);
    }
    return saved;
}

} // namespace

bool HXSaveImageFile(const HXPackedBitmap& frame, std::string_view path, HXImageFileType type) {
    return EncodeAndWrite(frame, type, [path](std::span<const uint8_t> bytes) {
        return HXWriteFileReplacing(path, bytes);
    });
}

bool HXWriteImageFileSealed(const HXPackedBitmap& frame, std::string_view path,
                            HXReplacingFile& file) {
    HXImageFileType type = HXImageFileType::Bmp;
    return HXImageFileTypeFromExtension(path, type) &&
           EncodeAndWrite(frame, type, [path, &file](std::span<const uint8_t> bytes) {
               return file.Create(path) && file.Write(bytes) && file.Seal();
           });
}

bool HXSaveImageFileByExtension(const HXPackedBitmap& frame, std::string_view path) {
    HXImageFileType type = HXImageFileType::Bmp;
    return HXImageFileTypeFromExtension(path, type) && HXSaveImageFile(frame, path, type);
}
