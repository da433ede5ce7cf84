/*
 * Presents a decoded still to the host as a movie with one video stream and one frame. Open
 * decodes the file and reports a refusal or a loss; after that the picture is only read.
 * StreamInfo describes the frame, and Read copies it into a block the host has prepared, after
 * checking that the block's header still matches the picture.
 */
#include "still_import.h"

#include <cstring>

#include "mrprowstride.h"
#include "still_decoder.h"
#include "still_notes.h"

namespace hxstills {

std::unique_ptr<StillImport> StillImport::Open(const char* path) {
    StillDecoding decoding = DecodeStillFile(path);
    if (!decoding.picture) {
        TellRefused(path != nullptr ? path : "", decoding.error);
        return nullptr;
    }
    TellLossOnce(path, *decoding.picture);
    return std::unique_ptr<StillImport>(new StillImport(std::move(decoding.picture)));
}

MRPMOVIEINFO StillImport::MovieInfo() const {
    return MRPMOVIEINFO{sizeof(MRPMOVIEINFO), 1, MRP_NO_FRAME_RATE, 1};
}

// biClrUsed stays 0, which Read takes as the full 256 entries for an 8-bit picture.
MRPBITMAPINFOHEADER StillImport::Header() const {
    MRPBITMAPINFOHEADER header{};
    header.biSize = sizeof(MRPBITMAPINFOHEADER);
    header.biWidth = m_picture->width;
    header.biHeight = m_picture->height;
    header.biPlanes = 1;
    header.biBitCount = m_picture->bits;
    header.biCompression = MRP_BI_RGB;
    header.biSizeImage = static_cast<uint32_t>(m_picture->pixels.size());
    return header;
}

bool StillImport::StreamInfo(MRPSTREAMINFO& info, int32_t stream) const {
    // The host states the room it allocated in the size word: bytes from offset 8 on.
    if (stream != 0 || MRPStreamInfoLength(&info) < sizeof(MRPVIDEOSTREAMINFO)) {
        return false;
    }
    MRPVIDEOSTREAMINFO record{};
    record.kind = MRP_STREAM_VIDEO;
    record.independentFrames = 1;
    // The copy below overwrites the whole record, so the host's size word is carried over. That
    // copy is longer than the base record it is given, which is why the room is checked first.
    record.size = info.size;
    record.header = Header();
    if (m_picture->bits == 8) {
        std::memcpy(record.colours, m_picture->colours.data(), sizeof(record.colours));
    }
    std::memcpy(&info, &record, sizeof(record));
    return true;
}

bool StillImport::Read(MRPSTREAMDATA* const* data, int32_t frame) const {
    if (data == nullptr || frame != 0 || data[0] == nullptr) {
        return false;
    }
    const MRPSTREAMDATA& record = *data[0];
    auto* header = static_cast<MRPBITMAPINFOHEADER*>(record.header);
    // The host fills in this header before the call; a block laid out for another size or depth is
    // refused before anything is written.
    if (record.kind != MRP_STREAM_VIDEO || header == nullptr ||
        header->biWidth != m_picture->width || header->biHeight != m_picture->height ||
        header->biBitCount != m_picture->bits || header->biCompression != MRP_BI_RGB) {
        return false;
    }
    const uint32_t entries = m_picture->bits == 8 ? kPaletteEntries : 0;
    // With 8 bits, biClrUsed 0 means 256 entries and pixels at 40 + 1024 = 1064, while 16 means
    // pixels at 40 + 64 = 104. With 24 bits there is no table and the pixels start at 40.
    const uint32_t usedEntries =
        m_picture->bits == 8 && header->biClrUsed != 0 ? header->biClrUsed : entries;
    // The entry limit keeps the table copy within the picture's 256 colours and the multiplication
    // by 4 from overflowing.
    if (usedEntries > kPaletteEntries ||
        record.data != sizeof(MRPBITMAPINFOHEADER) + 4u * usedEntries ||
        record.length < m_picture->pixels.size()) {
        return false;
    }
    auto* block = reinterpret_cast<uint8_t*>(header);
    if (usedEntries != 0) {
        std::memcpy(block + sizeof(MRPBITMAPINFOHEADER), m_picture->colours.data(),
                    4u * usedEntries);
    }
    std::memcpy(block + record.data, m_picture->pixels.data(), m_picture->pixels.size());
    return true;
}

} // namespace hxstills
