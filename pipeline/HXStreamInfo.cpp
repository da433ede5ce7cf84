/*
 * Builds, copies, reads and compares stream descriptions, which are variable-length blocks: a
 * fixed part for the kind, then a colour table or the extra bytes of a wave format. New blocks
 * come from AllocateStreamInfo, which zeroes them and writes the size word that later length
 * checks read. The typed views check kind and length before they cast, and the other readers go
 * through them, so a null view is the common sign of an unusable record. The remaining functions
 * fill in format headers and turn a frame duration into text.
 */
#include "HXStreamInfo.h"
#include "mrprowstride.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kVideoFixedLength = MRP_STREAMINFO_COLOURS_OFFSET;
constexpr std::size_t kSoundFixedLength = MRP_STREAMINFO_FORMAT_OFFSET + sizeof(MRPWAVEFORMATEX);
constexpr std::size_t kPcmSignificant = 16;

std::size_t RecordLength(const MRPSTREAMINFO* info) {
    return MRPStreamInfoLength(info);
}

} // namespace

void HXStreamInfoDeleter::operator()(MRPSTREAMINFO* info) const noexcept {
    std::free(info);
}

HXStreamInfoPtr AllocateStreamInfo(std::size_t length) {
    // The lower bound makes room for the common fields, which callers write without a further
    // check; the upper bound keeps the length within the 32-bit size word.
    if (length < sizeof(MRPSTREAMINFO) || length > UINT32_MAX) {
        return nullptr;
    }
    auto* block = static_cast<MRPSTREAMINFO*>(std::calloc(1, length));
    if (block == nullptr) {
        return nullptr;
    }
    // The size word leaves out the first 8 bytes of the block: a block of 100 bytes stores 92.
    block->size = static_cast<uint32_t>(length - 8);
    return HXStreamInfoPtr(block);
}

HXStreamInfoPtr CopyStreamInfo(const MRPSTREAMINFO* info) {
    if (info == nullptr) {
        return nullptr;
    }
    HXStreamInfoPtr copy = AllocateStreamInfo(RecordLength(info));
    if (copy) {
        std::memcpy(copy.get(), info, RecordLength(info));
    }
    return copy;
}

const MRPBITMAPINFOHEADER* StreamInfoImageHeader(const MRPSTREAMINFO* info) {
    if (info == nullptr || info->kind != MRP_STREAM_VIDEO ||
        RecordLength(info) < kVideoFixedLength) {
        return nullptr;
    }
    return reinterpret_cast<const MRPBITMAPINFOHEADER*>(reinterpret_cast<const uint8_t*>(info) +
                                                        MRP_STREAMINFO_HEADER_OFFSET);
}

MRPBITMAPINFOHEADER* StreamInfoImageHeader(MRPSTREAMINFO* info) {
    // Dropping const is allowed here because the caller passed a record it may change; the checks
    // stay in one place.
    return const_cast<MRPBITMAPINFOHEADER*>(
        StreamInfoImageHeader(static_cast<const MRPSTREAMINFO*>(info)));
}

const MRPWAVEFORMATEX* StreamInfoSoundFormat(const MRPSTREAMINFO* info) {
    if (info == nullptr || info->kind != MRP_STREAM_SOUND ||
        RecordLength(info) < kSoundFixedLength) {
        return nullptr;
    }
    return reinterpret_cast<const MRPWAVEFORMATEX*>(reinterpret_cast<const uint8_t*>(info) +
                                                    MRP_STREAMINFO_FORMAT_OFFSET);
}

MRPWAVEFORMATEX* StreamInfoSoundFormat(MRPSTREAMINFO* info) {
    return const_cast<MRPWAVEFORMATEX*>(
        StreamInfoSoundFormat(static_cast<const MRPSTREAMINFO*>(info)));
}

uint32_t StreamInfoSamplesPerFrame(const MRPSTREAMINFO* info) {
    // The view proves that the record is long enough for the sound layout, so the cast below reads
    // inside it.
    if (StreamInfoSoundFormat(info) == nullptr) {
        return 0;
    }
    return reinterpret_cast<const MRPSOUNDSTREAMINFO*>(info)->samplesPerFrame;
}

uint32_t StreamInfoColourCount(const MRPSTREAMINFO* info) {
    const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info);
    if (header == nullptr || header->biBitCount > 8) {
        return 0;
    }
    // A count of 0 in the header stands for the full table of the bit depth, so 4 bits give 16
    // entries.
    uint32_t wanted = header->biClrUsed != 0 ? header->biClrUsed : (1u << header->biBitCount);
    // The subtraction cannot wrap, since StreamInfoImageHeader has already refused records shorter
    // than the fixed part. With 8 bits, a count of 0 and room for only 10 entries, the result is
    // 10.
    const std::size_t room = (RecordLength(info) - kVideoFixedLength) / sizeof(MRPRGBQUAD);
    return static_cast<uint32_t>(std::min<std::size_t>({wanted, room, 256}));
}

// The pointer may stand at the very end of the record when it carries no table, so read no more
// entries than StreamInfoColourCount gives.
const MRPRGBQUAD* StreamInfoColours(const MRPSTREAMINFO* info) {
    if (StreamInfoImageHeader(info) == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const MRPRGBQUAD*>(reinterpret_cast<const uint8_t*>(info) +
                                               MRP_STREAMINFO_COLOURS_OFFSET);
}

std::size_t SoundFormatSignificantSize(const MRPWAVEFORMATEX& format) {
    if (format.wFormatTag == MRP_WAVE_FORMAT_PCM) {
        return kPcmSignificant;
    }
    return sizeof(MRPWAVEFORMATEX) + format.cbSize;
}

// The order of the arguments matters: only `wanted` may hold the "any" values for bit count and
// compression. For sound only the wave format is compared, not samplesPerFrame or
// independentFrames.
bool StreamInfoEqual(const MRPSTREAMINFO* actual, const MRPSTREAMINFO* wanted) {
    if (actual == nullptr || wanted == nullptr || actual->kind != wanted->kind) {
        return false;
    }
    if (actual->kind == MRP_STREAM_VIDEO) {
        const MRPBITMAPINFOHEADER* a = StreamInfoImageHeader(actual);
        const MRPBITMAPINFOHEADER* w = StreamInfoImageHeader(wanted);
        if (a == nullptr || w == nullptr) {
            return false;
        }
        return actual->independentFrames == wanted->independentFrames && a->biWidth == w->biWidth &&
               a->biHeight == w->biHeight && a->biPlanes == w->biPlanes &&
               (a->biBitCount == w->biBitCount || w->biBitCount == MRP_ANY_BIT_COUNT) &&
               (a->biCompression == w->biCompression || w->biCompression == MRP_ANY_COMPRESSION);
    }
    if (actual->kind == MRP_STREAM_SOUND) {
        const MRPWAVEFORMATEX* a = StreamInfoSoundFormat(actual);
        const MRPWAVEFORMATEX* w = StreamInfoSoundFormat(wanted);
        if (a == nullptr || w == nullptr) {
            return false;
        }
        const std::size_t length = SoundFormatSignificantSize(*a);
        // The shorter record sets the limit, so memcmp stays inside both. Both views were
        // non-null, so each record reaches past the format offset and the subtraction cannot wrap.
        const std::size_t available =
            std::min(RecordLength(actual), RecordLength(wanted)) - MRP_STREAMINFO_FORMAT_OFFSET;
        if (length > available) {
            return false;
        }
        // For formats other than PCM the compared bytes include cbSize, so formats with extra
        // parts of different sizes come out as different. For PCM the comparison stops before
        // cbSize, whose value may be anything.
        return std::memcmp(a, w, length) == 0;
    }
    return false;
}

HXStreamInfoPtr MakeVideoStreamInfo(const MRPBITMAPINFOHEADER& header, const MRPRGBQUAD* colours,
                                    uint32_t colourCount, uint32_t independentFrames) {
    // Up to 8 bits the record gets a full table of 256 entries, even for 1 or 4 bits; entries not
    // supplied stay zero from the allocation.
    const uint32_t tableEntries = header.biBitCount <= 8 ? 256 : 0;
    HXStreamInfoPtr info =
        AllocateStreamInfo(kVideoFixedLength + tableEntries * sizeof(MRPRGBQUAD));
    info->kind = MRP_STREAM_VIDEO;
    info->independentFrames = independentFrames;
    *StreamInfoImageHeader(info.get()) = header;
    if (colours != nullptr && tableEntries != 0) {
        auto* table = const_cast<MRPRGBQUAD*>(StreamInfoColours(info.get()));
        std::memcpy(table, colours, std::min(colourCount, tableEntries) * sizeof(MRPRGBQUAD));
    }
    return info;
}

HXStreamInfoPtr MakeSoundStreamInfo(const MRPWAVEFORMATEX& format, uint32_t samplesPerFrame,
                                    const uint8_t* extra, uint32_t independentFrames) {
    // Without extra bytes the stored cbSize becomes 0 whatever `format` says; otherwise the record
    // would claim bytes it does not hold and fail later length checks.
    const uint32_t extraSize = extra != nullptr ? format.cbSize : 0;
    HXStreamInfoPtr info = AllocateStreamInfo(kSoundFixedLength + extraSize);
    info->kind = MRP_STREAM_SOUND;
    info->independentFrames = independentFrames;
    auto* sound = reinterpret_cast<MRPSOUNDSTREAMINFO*>(info.get());
    sound->samplesPerFrame = samplesPerFrame;
    std::memcpy(&sound->format, &format, sizeof(MRPWAVEFORMATEX));
    sound->format.cbSize = static_cast<uint16_t>(extraSize);
    if (extraSize != 0) {
        std::memcpy(reinterpret_cast<uint8_t*>(info.get()) + kSoundFixedLength, extra, extraSize);
    }
    return info;
}

MRPWAVEFORMATEX MakePcmFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
    MRPWAVEFORMATEX format{};
    format.wFormatTag = MRP_WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    // 16-bit stereo at 44100 Hz gives a block of 4 bytes and 176400 bytes per second. The byte
    // rate is built from the block, so the block must be set first.
    format.nBlockAlign = static_cast<uint16_t>(channels * (bits / 8));
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    format.wBitsPerSample = bits;
    return format;
}

MRPBITMAPINFOHEADER MakeImageHeader(int32_t width, int32_t height, uint16_t bitCount,
                                    uint32_t compression) {
    MRPBITMAPINFOHEADER header{};
    header.biSize = sizeof(MRPBITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = compression;
    // The image size follows from the row stride only for uncompressed frames; for other
    // compressions it stays 0.
    if (compression == MRP_BI_RGB) {
        header.biSizeImage =
            static_cast<uint32_t>(MRPRowStride(width, bitCount) * static_cast<uint32_t>(height));
    }
    return header;
}

std::string FramesPerSecondText(uint32_t frameDuration) {
    if (frameDuration == 0) {
        return "0.0";
    }
    // Hundredths of a frame per second, cut off and not rounded. A duration of 33367 us gives
    // 2996, so whole is 29 and r is 96.
    const uint32_t v = 100000000u / frameDuration;
    uint32_t whole = v / 100;
    uint32_t r = v % 100;
    // Rounds the hundredths into the tenths. In the example 96 becomes 106 and tenth 10, which the
    // carry below turns into 0 with whole 30: the text is "30.0".
    if (r % 10 > 4) {
        r += 10;
    }
    uint32_t tenth = r / 10;
    if (tenth == 10) {
        tenth = 0;
        ++whole;
    }
    return std::to_string(whole) + "." + std::to_string(tenth);
}
