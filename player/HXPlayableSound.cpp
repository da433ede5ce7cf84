/*
 * Tries the stream's own format on the device first and falls back to PCM, which keeps the rate,
 * channels, samples per frame and independent-frame flag of the source.
 */
#include "HXPlayableSound.h"

#include <algorithm>
#include <span>

#include "HXWaveFormat.h"
#include "HXWaveOutDevice.h"

HXStreamInfoPtr PlayableSoundInfo(const MRPSTREAMINFO* info) {
    const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(info);
    if (format == nullptr || format->nChannels == 0 || format->nSamplesPerSec == 0) {
        return nullptr;
    }
    if (HXWaveOutDevice::Plays(*format)) {
        return CopyStreamInfo(info);
    }
    // Wide integer samples (plain or under WAVE_FORMAT_EXTENSIBLE) keep their precision in 32
    // bits; everything else decodes to 16.
    const std::size_t room = MRPStreamInfoLength(info) - MRP_STREAMINFO_FORMAT_OFFSET;
    // The format's own cbSize may claim more bytes than the description holds, so the span ends at
    // whichever comes first.
    const auto parsed = ParseWaveFormat(
        std::span(reinterpret_cast<const uint8_t*>(format),
                  std::min<std::size_t>(sizeof(MRPWAVEFORMATEX) + format->cbSize, room)));
    // 24-bit PCM asks for 32 bits; a block that does not parse asks for 16.
    const bool wide = parsed && parsed->IsPcm() && parsed->bitsPerSample > 16;
    const MRPWAVEFORMATEX pcm =
        MakePcmFormat(format->nSamplesPerSec, format->nChannels, wide ? 32 : 16);
    if (!HXWaveOutDevice::Plays(pcm)) {
        return nullptr;
    }
    return MakeSoundStreamInfo(pcm, StreamInfoSamplesPerFrame(info), nullptr,
                               info->independentFrames);
}
