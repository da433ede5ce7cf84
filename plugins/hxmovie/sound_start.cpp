/*
 * Reads the priming count from a packet's side data, and finds the sound's delay by bringing the
 * first sounding packet's stamp and the first picture's stamp to one unit, sound samples, before
 * subtracting.
 */
#include "sound_start.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace hxmovie {

int64_t StartSkipOf(const AVPacket& packet) {
    size_t size = 0;
    const uint8_t* side = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    // The count is the first four bytes, little-endian; shorter side data counts as none.
    return side != nullptr && size >= 4 ? static_cast<int64_t>(AV_RL32(side)) : 0;
}

int64_t SoundDelayAfterPictures(const AVFormatContext& input, const MovieIndex& index) {
    if (index.sound.packets.empty() || index.video.display.empty() || !index.video.timestamped) {
        return 0;
    }
    // The first packet that decodes to samples (a Vorbis decoder yields none for its first).
    const auto& packets = index.sound.packets;
    size_t first = 0;
    // A packet yields nothing when the next one also starts at sample 0: starts of 0, 0, 576 stop
    // at packet 1.
    while (first + 1 < packets.size() && packets[first + 1].firstSample == 0) {
        ++first;
    }
    // The stored skip belongs to packet 0, so it doesn't apply once the loop has moved on.
    const int64_t skip = first == 0 ? index.sound.firstPacketSkip : 0;
    const int64_t soundStamp = packets[first].pts;
    const int64_t pictureStamp = index.video.Entry(0).pts;
    if (soundStamp == AV_NOPTS_VALUE || pictureStamp == AV_NOPTS_VALUE) {
        return 0;
    }
    const AVStream& sound = *input.streams[index.sound.stream];
    const AVStream& video = *input.streams[index.video.stream];
    const AVRational sample{1, sound.codecpar->sample_rate};
    // The skip is already in samples, so it is added after rescaling: 500 in milliseconds at 48000
    // Hz gives 24000, plus skip.
    const int64_t soundStart = av_rescale_q(soundStamp, sound.time_base, sample) + skip;
    const int64_t pictureStart = av_rescale_q(pictureStamp, video.time_base, sample);
    return soundStart > pictureStart ? soundStart - pictureStart : 0;
}

} // namespace hxmovie
