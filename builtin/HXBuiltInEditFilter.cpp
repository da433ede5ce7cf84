#include "HXBuiltInEditFilter.h"

#include <algorithm>
#include <cstring>

namespace {

template <std::size_t N> void CopyText(char (&target)[N], std::string_view text) {
    // Text that is too long is cut to leave room for the terminator: "Video" in a four-character
    // array becomes "Vid".
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

} // namespace

void FillEditFilterInfo(MRPEDITFILTERINFO& info, uint32_t kind, std::string_view menu,
                        std::string_view item, std::string_view description, uint32_t optionsSize) {
    // Clearing the record first leaves any field not set below at its default.
    info = MRPEDITFILTERINFO{};
    info.size = sizeof(MRPEDITFILTERINFO);
    info.streamKind = kind;
    CopyText(info.menu, menu);
    CopyText(info.item, item);
    CopyText(info.description, description);
    info.optionsSize = optionsSize;
}

bool CopyFilterFormat(const void* input, void* output, std::size_t capacity) {
    if (input == nullptr || output == nullptr) {
        return false;
    }
    // The record's first four bytes are its own length. They are copied out rather than read
    // through a cast pointer, so the input needs no particular alignment.
    uint32_t size = 0;
    std::memcpy(&size, input, sizeof(size));
    // The length must at least cover the size word itself and must not exceed the room in the
    // output.
    if (size < sizeof(uint32_t) || size > capacity) {
        return false;
    }
    // memmove allows input and output to overlap or be the same record.
    std::memmove(output, input, size);
    return true;
}

bool HXFilterFrames::Usable() const {
    const auto fine = [](const HXPackedBitmap& frame) {
        return frame.GetHeader() != nullptr && frame.GetHeader()->biCompression == MRP_BI_RGB &&
               (frame.BitCount() == 8 || frame.BitCount() == 24 || frame.BitCount() == 32) &&
               frame.Width() > 0;
    };
    return fine(source) && fine(destination);
}

const MRPFILTERDATA* VideoFilterData(const void* data) {
    const auto* record = static_cast<const MRPFILTERDATA*>(data);
    if (record == nullptr || record->kind != MRP_FILTER_VIDEO || record->source == nullptr ||
        record->destination == nullptr) {
        return nullptr;
    }
    return record;
}

const MRPSOUNDFILTERDATA* PcmSoundFilterData(const void* data) {
    // The part of the two formats a PCM block's layout depends on.
    constexpr std::size_t kPcmFormatBytes = 16;
    const auto* record = static_cast<const MRPSOUNDFILTERDATA*>(data);
    if (record == nullptr || record->kind != MRP_FILTER_SOUND || record->sourceFormat == nullptr ||
        record->destinationFormat == nullptr ||
        std::memcmp(record->sourceFormat, record->destinationFormat, kPcmFormatBytes) != 0 ||
        record->sourceFormat->wFormatTag != MRP_WAVE_FORMAT_PCM ||
        record->sourceLength != record->destinationLength) {
        return nullptr;
    }
    return record;
}

bool PcmPreferredFormat(void* format) {
    if (format == nullptr) {
        return false;
    }
    MRPWAVEFORMATEX& wave = static_cast<MRPSOUNDDATAFORMAT*>(format)->format;
    wave.wFormatTag = MRP_WAVE_FORMAT_PCM;
    if (wave.wBitsPerSample != 8 && wave.wBitsPerSample != 16) {
        wave.wBitsPerSample = 16;
        wave.nBlockAlign = static_cast<uint16_t>(wave.nChannels * 2);
        wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
    }
    return true;
}

uint32_t FrameColourCount(const HXPackedBitmap& frame) {
    if (frame.BitCount() != 8) {
        return 0;
    }
    const uint32_t used = frame.GetHeader()->biClrUsed;
    // A count above 256 is cut back too, as an 8-bit pixel can name no more entries.
    return used == 0 || used > 256 ? 256 : used;
}

void CopyColourTable(const HXPackedBitmap& source, HXPackedBitmap& destination) {
    // Limited by the destination's table as well; destination entries past the count keep their
    // colours.
    const uint32_t count = std::min(FrameColourCount(source), destination.GetColourCount());
    if (count > 0 && source.GetColours() != nullptr && destination.GetColours() != nullptr) {
        std::memcpy(destination.GetColours(), source.GetColours(), count * sizeof(MRPRGBQUAD));
    }
}

bool GeometryPreferredFormat(void* format) {
    if (format == nullptr) {
        return false;
    }
    MRPBITMAPINFOHEADER& header = FormatHeader(format);
    header.biCompression = MRP_BI_RGB;
    // 8 stays 8, while 16 or 32 becomes 24.
    if (header.biBitCount != 8) {
        header.biBitCount = 24;
    }
    return true;
}

bool SameGeometry(const HXFilterFrames& frames) {
    const MRPBITMAPINFOHEADER& in = *frames.source.GetHeader();
    const MRPBITMAPINFOHEADER& out = *frames.destination.GetHeader();
    // Heights are compared with their sign, so a frame of height 240 does not match one of height
    // -240, whose rows run the other way.
    return frames.Usable() && in.biBitCount == out.biBitCount && in.biWidth == out.biWidth &&
           in.biHeight == out.biHeight;
}

bool SetNoOptions(std::string_view text, std::string& error) {
    HXFilterOptionList options;
    // Nothing is taken from the list between the two calls, so an option that was parsed is still
    // there and is refused.
    return options.Parse(text, error) && options.CheckAllTaken(error);
}

HXPcmSoundEditFilter::HXPcmSoundEditFilter(const HXPcmSoundEditFilter& other)
    : HXExclusiveObject(), HXEditFilter(other), HXBuiltInFilter(other), HXOptionsFilter(other) {}

bool HXPcmSoundEditFilter::GetCaps(int32_t code, bool& value) {
    value = code == MRP_CAP_NOT_ASKED || code == MRP_CAP_ACCEPTS_DEPENDENT_FRAMES;
    return true;
}

bool HXPcmSoundEditFilter::GetOutputFormat(const void* input, void* output) {
    return CopyFilterFormat(input, output, sizeof(MRPIMAGEDATAFORMAT));
}

HXPixelOrderEditFilter::HXPixelOrderEditFilter(std::string_view item,
                                               std::string_view description) {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "Video", item, description, 0);
}

// The base copy leaves the record empty; the clone's is the same as the original's.
HXPixelOrderEditFilter::HXPixelOrderEditFilter(const HXPixelOrderEditFilter& other)
    : HXExclusiveObject(), HXEditFilter(other), HXBuiltInFilter(other), HXOptionsFilter(other) {
    m_editInfo = other.GetEditFilterInfo();
}

bool HXPixelOrderEditFilter::GetCaps(int32_t code, bool& value) {
    value = code == MRP_CAP_ACCEPTS_DEPENDENT_FRAMES;
    return true;
}

bool HXPixelOrderEditFilter::GetOutputFormat(const void* input, void* output) {
    return CopyFilterFormat(input, output, sizeof(MRPIMAGEDATAFORMAT));
}

bool HXPixelOrderEditFilter::Filter(void* data) {
    const MRPFILTERDATA* record = VideoFilterData(data);
    if (record == nullptr) {
        return false;
    }
    HXFilterFrames frames(*record);
    if (!SameGeometry(frames)) {
        return false;
    }
    CopyColourTable(frames.source, frames.destination);
    MovePixels(frames.source, frames.destination);
    return true;
}
