#include "HXDecodedStreamInfo.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "HXWaveFormat.h"

namespace {

bool IsPcmSampleSize(uint16_t bits) {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Float samples (plain or under WAVE_FORMAT_EXTENSIBLE) with the format bytes the record holds.
bool IsFloatSound(const MRPSTREAMINFO* info, const MRPWAVEFORMATEX& format) {
    const std::size_t room = MRPStreamInfoLength(info) - MRP_STREAMINFO_FORMAT_OFFSET;
    const std::size_t length = std::min<std::size_t>(sizeof(MRPWAVEFORMATEX) + format.cbSize, room);
    const auto parsed =
        ParseWaveFormat(std::span(reinterpret_cast<const uint8_t*>(&format), length));
    return parsed && parsed->IsFloat();
}

} // namespace

HXStreamInfoPtr CopyDecodedStreamInfo(const MRPSTREAMINFO* info) {
    if (info == nullptr) {
        return nullptr;
    }
    if (info->kind == MRP_STREAM_VIDEO) {
        HXStreamInfoPtr copy = CopyStreamInfo(info);
        MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(copy.get());
        if (header == nullptr) {
            return nullptr;
        }
        copy->independentFrames = 1;
        header->biCompression = MRP_BI_RGB;
        header->biSizeImage = 0;
        return copy;
    }
    const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(info);
    if (format == nullptr) {
        return nullptr;
    }
    // The extra bytes of a compressed format mean nothing to PCM, so they are dropped. Only
    // the tag is not enough: the block size and byte rate of e.g. ADPCM do not describe PCM.
    MRPWAVEFORMATEX pcm = *format;
    pcm.wFormatTag = MRP_WAVE_FORMAT_PCM;
    pcm.cbSize = 0;
    // Float becomes 16 bits in one rounding step, as ffmpeg makes it; through 32-bit integers
    // it would be rounded once and then cut.
    if (!IsPcmSampleSize(pcm.wBitsPerSample) || IsFloatSound(info, *format)) {
        pcm.wBitsPerSample = 16;
    }
    if (pcm.nChannels == 0) {
        return nullptr;
    }
    pcm.nBlockAlign = static_cast<uint16_t>(pcm.nChannels * (pcm.wBitsPerSample / 8));
    pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
    return MakeSoundStreamInfo(pcm, StreamInfoSamplesPerFrame(info));
}
