#include "movie_index.h"
#include "sound_start.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace hxmovie {

namespace {

// Bounds a hostile file cannot push the index beyond (a day at 60 frames per second).
constexpr size_t kMaxPackets = 24u * 3600u * 60u;
// How far a variable-rate grid may grow past or shrink below the packet count.
constexpr double kGridSpread = 8.0;

bool HasDecoder(const AVStream& stream) {
    return avcodec_find_decoder(stream.codecpar->codec_id) != nullptr;
}

int FindStream(AVFormatContext& input, AVMediaType type) {
    const int found = av_find_best_stream(&input, type, -1, -1, nullptr, 0);
    if (found < 0) {
        return -1;
    }
    const AVStream& stream = *input.streams[found];
    if (!HasDecoder(stream)) {
        return -1;
    }
    if (type == AVMEDIA_TYPE_VIDEO && (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) {
        return -1; // cover art of a sound file is not a movie
    }
    if (type == AVMEDIA_TYPE_AUDIO &&
        (stream.codecpar->sample_rate <= 0 || stream.codecpar->ch_layout.nb_channels <= 0 ||
         stream.codecpar->ch_layout.nb_channels > 8)) {
        return -1;
    }
    return found;
}

bool IsUsableRate(AVRational rate) {
    return rate.num > 0 && rate.den > 0 && av_q2d(rate) >= 0.01 && av_q2d(rate) <= 1000.0;
}

// The stream's stated rate, or none when the header's rate is damaged or absent.
std::optional<AVRational> StatedFrameRate(const AVStream& stream) {
    for (AVRational rate : {stream.avg_frame_rate, stream.r_frame_rate}) {
        if (IsUsableRate(rate)) {
            return rate;
        }
    }
    return std::nullopt;
}

// Without a usable stated rate the pictures are shown one per packet, at the rate their
// stamps imply where that is sane, else 25 frames per second.
AVRational FallbackFrameRate(const VideoIndex& video, AVRational base) {
    const auto count = static_cast<int64_t>(video.display.size());
    if (video.timestamped && count >= 2) {
        const int64_t span = video.Entry(static_cast<int32_t>(count - 1)).pts - video.Entry(0).pts;
        if (span > 0 && base.num > 0 && base.den > 0) {
            AVRational rate{0, 1};
            // (count - 1) frames in span ticks of num/den seconds.
            av_reduce(&rate.num, &rate.den, (count - 1) * int64_t{base.den},
                      span * int64_t{base.num}, 1000000);
            if (IsUsableRate(rate)) {
                return rate;
            }
        }
    }
    return AVRational{25, 1};
}

void Trace(const char* text, int64_t a, int64_t b) {
    if (std::getenv("MIRASTEL_DEBUG") != nullptr) {
        std::fprintf(stderr, text, static_cast<long long>(a), static_cast<long long>(b));
    }
}

// Sample frames a sound packet decodes to before the decoder drops any; negative when the
// packet does not say exactly.
int64_t PacketSamples(const AVPacket& packet, const AVStream& stream) {
    const int rate = stream.codecpar->sample_rate;
    int64_t samples = av_get_audio_frame_duration2(stream.codecpar, packet.size);
    if (samples <= 0) {
        // A stamp coarser than one sample (Matroska counts milliseconds) cannot say.
        if (packet.duration <= 0 || av_cmp_q(stream.time_base, AVRational{1, rate}) > 0) {
            return -1;
        }
        samples = av_rescale_q(packet.duration, stream.time_base, AVRational{1, rate});
    }
    return samples;
}

// What the decoder keeps of each packet's samples once it drops the priming and padding the
// container asks it to drop, counted as libavcodec drops them: a skip a packet states holds
// on across the packets after it until it is used up (an edit list that starts in the
// middle of the sound skips many packets' worth), a packet marked to be discarded yields
// nothing and uses up the skip as far as its samples go, and a packet's end padding comes
// off its own samples.
class DecoderTrim {
public:
    int64_t Kept(const AVPacket& packet, int64_t samples) {
        size_t sideSize = 0;
        const uint8_t* side = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &sideSize);
        int64_t padding = 0;
        if (side != nullptr && sideSize >= 8) {
            m_skip = AV_RL32(side);
            padding = AV_RL32(side + 4);
        }
        if ((packet.flags & AV_PKT_FLAG_DISCARD) != 0) {
            m_skip = std::max<int64_t>(m_skip - samples, 0);
            return 0;
        }
        const int64_t skipped = std::min(m_skip, samples);
        m_skip -= skipped;
        samples -= skipped;
        return padding > 0 && padding <= samples ? samples - padding : samples;
    }

private:
    int64_t m_skip = 0;
};

// Counts what a decoder makes of one packet, for streams whose packets do not state it.
class DecodedSampleCounter {
public:
    explicit DecodedSampleCounter(const AVStream& stream)
        : m_decoder(OpenDecoder(stream)), m_frame(av_frame_alloc()) {}
    bool IsValid() const { return m_decoder && m_frame; }
    int64_t Count(const AVPacket* packet) {
        if (avcodec_send_packet(m_decoder.get(), packet) < 0 && packet != nullptr) {
            return 0; // a damaged packet decodes to nothing, here as when reading
        }
        int64_t samples = 0;
        while (avcodec_receive_frame(m_decoder.get(), m_frame.get()) == 0) {
            samples += m_frame->nb_samples;
            av_frame_unref(m_frame.get());
        }
        return samples;
    }

private:
    HXAvCodecContextPtr m_decoder;
    HXAvFramePtr m_frame;
};

// A palette on a packet that is not indexed (empty) holds from the next one.
void RecordPalette(const AVPacket& packet, VideoIndex& video) {
    size_t size = 0;
    const uint8_t* side = av_packet_get_side_data(&packet, AV_PKT_DATA_PALETTE, &size);
    if (side == nullptr || size < AVPALETTE_SIZE) {
        return;
    }
    VideoIndex::PaletteChange change{static_cast<int32_t>(video.packets.size()), {}};
    std::memcpy(change.argb.data(), side, AVPALETTE_SIZE);
    if (!video.palettes.empty() && video.palettes.back().packet == change.packet) {
        video.palettes.back() = change;
    } else {
        video.palettes.push_back(change);
    }
}

// A key packet makes every frame shown from it on decodable; frames shown before it but
// decoded after it (open groups) belong to the previous key packet. A hidden key packet
// starts the frames shown after it.
void FindKeys(VideoIndex& video) {
    const auto count = static_cast<int32_t>(video.display.size());
    std::vector<std::pair<int32_t, int32_t>> keys; // source frame, packet
    for (int32_t source = 0; source < count; ++source) {
        if (video.Entry(source).key) {
            keys.emplace_back(source, video.display[static_cast<size_t>(source)]);
        }
    }
    for (size_t packet = 0; packet < video.packets.size() && video.timestamped; ++packet) {
        const VideoPacketEntry& entry = video.packets[packet];
        if (entry.key && entry.hidden) {
            const auto after =
                std::upper_bound(video.display.begin(), video.display.end(), entry.pts,
                                 [&](int64_t pts, int32_t shown) {
                                     return pts < video.packets[static_cast<size_t>(shown)].pts;
                                 });
            const auto source = static_cast<int32_t>(after - video.display.begin());
            if (source < count) {
                keys.emplace_back(source, static_cast<int32_t>(packet));
            }
        }
    }
    // Of the key packets that start the same frame, the last decoded is the nearest.
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i + 1 == keys.size() || keys[i + 1].first != keys[i].first) {
            video.keySources.push_back(keys[i].first);
            video.keyPackets.push_back(keys[i].second);
        }
    }
    if (video.keySources.empty() || video.keySources.front() != 0) {
        video.keySources.insert(video.keySources.begin(), 0);
        video.keyPackets.insert(video.keyPackets.begin(), 0); // from the file's first packet
    }
}

void BuildPresentationOrder(AVFormatContext& input, VideoIndex& video) {
    video.timestamped =
        std::all_of(video.packets.begin(), video.packets.end(),
                    [](const VideoPacketEntry& e) { return e.pts != AV_NOPTS_VALUE; });
    // Untimed streams place pictures by counting the decoder's output, one per packet.
    for (int32_t packet = 0; packet < static_cast<int32_t>(video.packets.size()); ++packet) {
        if (!video.timestamped || !video.packets[static_cast<size_t>(packet)].hidden) {
            video.display.push_back(packet);
        }
    }
    const auto count = static_cast<int32_t>(video.display.size());
    if (video.timestamped) {
        std::stable_sort(video.display.begin(), video.display.end(), [&](int32_t a, int32_t b) {
            return video.packets[static_cast<size_t>(a)].pts <
                   video.packets[static_cast<size_t>(b)].pts;
        });
    }
    FindKeys(video);
    const AVStream& stream = *input.streams[video.stream];
    const std::optional<AVRational> stated = StatedFrameRate(stream);
    if (!stated) {
        video.frameRate = FallbackFrameRate(video, stream.time_base);
        Trace("hxmovie: damaged frame rate, %lld pictures shown one per packet at %lld fps\n",
              count, static_cast<int64_t>(av_q2d(video.frameRate) + 0.5));
        return;
    }
    video.frameRate = *stated;
    if (!video.timestamped || count < 2) {
        return;
    }
    // Variable-rate streams: each slot of the constant grid shows the last frame presented
    // at or before the slot's time.
    const AVRational base = input.streams[video.stream]->time_base;
    const double period = 1.0 / (av_q2d(video.frameRate) * av_q2d(base));
    const int64_t origin = video.Entry(0).pts;
    bool onGrid = true;
    for (int32_t source = 0; source < count && onGrid; ++source) {
        const double expected = origin + period * source;
        onGrid = std::abs(static_cast<double>(video.Entry(source).pts) - expected) <= period / 2;
    }
    if (onGrid || period <= 0) {
        return;
    }
    const double last = static_cast<double>(video.Entry(count - 1).pts - origin);
    const double slots = last / period + 1;
    // A grid far off the packet count means stamps or rate do not fit together (a damaged
    // time base): one frame per packet is then the faithful reading.
    if (!(slots <= kGridSpread * count && slots * kGridSpread >= count)) {
        Trace("hxmovie: stamps do not fit the frame rate (%lld slots for %lld pictures), "
              "pictures shown one per packet\n",
              static_cast<int64_t>(std::min(slots, 1e18)), count);
        return;
    }
    const auto slotCount =
        std::min<int64_t>(static_cast<int64_t>(slots), static_cast<int64_t>(kMaxPackets));
    video.slots.reserve(static_cast<size_t>(slotCount));
    int32_t source = 0;
    for (int64_t slot = 0; slot < slotCount; ++slot) {
        const double time = origin + period * static_cast<double>(slot) + 0.5;
        while (source + 1 < count && static_cast<double>(video.Entry(source + 1).pts) <= time) {
            ++source;
        }
        video.slots.push_back(source);
    }
}

} // namespace

int32_t VideoIndex::MovieFrames() const {
    return static_cast<int32_t>(slots.empty() ? display.size() : slots.size());
}

int32_t VideoIndex::SourceFrame(int32_t movieFrame) const {
    return slots.empty() ? movieFrame : slots[static_cast<size_t>(movieFrame)];
}

int32_t VideoIndex::KeySourceFrame(int32_t sourceFrame) const {
    auto it = std::upper_bound(keySources.begin(), keySources.end(), sourceFrame);
    return it == keySources.begin() ? 0 : *(it - 1);
}

const VideoPacketEntry& VideoIndex::KeyEntry(int32_t keySource) const {
    auto it = std::lower_bound(keySources.begin(), keySources.end(), keySource);
    if (it == keySources.end() || *it != keySource) {
        return Entry(keySource);
    }
    return packets[static_cast<size_t>(keyPackets[static_cast<size_t>(it - keySources.begin())])];
}

size_t SoundIndex::PacketAt(int64_t sample) const {
    auto it = std::upper_bound(
        packets.begin(), packets.end(), sample,
        [](int64_t value, const SoundPacketEntry& entry) { return value < entry.firstSample; });
    return it == packets.begin() ? 0 : static_cast<size_t>(it - packets.begin() - 1);
}

const SoundPacketEntry* SoundIndex::PacketStoredAt(int64_t filePosition) const {
    if (!positionsAscending || filePosition < 0) {
        return nullptr;
    }
    auto it = std::lower_bound(
        packets.begin(), packets.end(), filePosition,
        [](const SoundPacketEntry& entry, int64_t value) { return entry.filePosition < value; });
    return it != packets.end() && it->filePosition == filePosition ? &*it : nullptr;
}

bool BuildMovieIndex(AVFormatContext& input, MovieIndex& index) {
    index.video.stream = FindStream(input, AVMEDIA_TYPE_VIDEO);
    index.sound.stream = FindStream(input, AVMEDIA_TYPE_AUDIO);
    if (index.video.stream < 0 && index.sound.stream < 0) {
        return false;
    }
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        const bool wanted =
            static_cast<int>(i) == index.video.stream || static_cast<int>(i) == index.sound.stream;
        input.streams[i]->discard = wanted ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    HXAvPacketPtr packet(av_packet_alloc());
    if (!packet) {
        return false;
    }
    bool soundCountable = true;
    std::unique_ptr<DecodedSampleCounter> counter;
    DecoderTrim trim;
    for (;;) {
        if (ReadPacket(input, *packet) < 0) {
            break;
        }
        if (packet->stream_index == index.video.stream) {
            RecordPalette(*packet, index.video);
        }
        if (packet->stream_index == index.video.stream && packet->size > 0) {
            if (index.video.packets.size() >= kMaxPackets) {
                return false;
            }
            index.video.packets.push_back({packet->pts, packet->dts,
                                           (packet->flags & AV_PKT_FLAG_KEY) != 0,
                                           (packet->flags & AV_PKT_FLAG_DISCARD) != 0});
        } else if (packet->stream_index == index.sound.stream && packet->size > 0) {
            const AVStream& stream = *input.streams[index.sound.stream];
            int64_t samples =
                counter ? counter->Count(packet.get()) : PacketSamples(*packet, stream);
            if (!counter && samples >= 0) {
                samples = trim.Kept(*packet, samples);
            }
            if (samples < 0 && !counter && index.sound.packets.empty()) {
                // The first packet does not say: count by decoding from here on.
                counter = std::make_unique<DecodedSampleCounter>(stream);
                samples = counter->IsValid() ? counter->Count(packet.get()) : -1;
            }
            if (samples < 0 || index.sound.packets.size() >= kMaxPackets) {
                soundCountable = false;
            } else {
                if (index.sound.packets.empty()) {
                    index.sound.firstPacketSkip = StartSkipOf(*packet);
                }
                index.sound.packets.push_back(
                    {packet->pts, packet->dts, index.sound.totalSamples, packet->pos});
                index.sound.totalSamples += samples;
            }
        }
        av_packet_unref(packet.get());
    }
    if (counter && !index.sound.packets.empty()) {
        index.sound.totalSamples += counter->Count(nullptr); // what the decoder still holds
    }
    if (!soundCountable || index.sound.packets.empty()) {
        index.sound = SoundIndex{};
    } else {
        const auto& packets = index.sound.packets;
        index.sound.positionsAscending =
            packets.front().filePosition >= 0 &&
            std::adjacent_find(packets.begin(), packets.end(),
                               [](const SoundPacketEntry& a, const SoundPacketEntry& b) {
                                   return b.filePosition <= a.filePosition;
                               }) == packets.end();
    }
    if (!index.video.packets.empty()) {
        BuildPresentationOrder(input, index.video);
    }
    if (index.video.display.empty()) {
        index.video = VideoIndex{};
    }
    index.sound.startOffset = SoundDelayAfterPictures(input, index);
    return index.video.stream >= 0 || index.sound.stream >= 0;
}

const std::array<uint32_t, 256>* VideoIndex::PaletteOf(int32_t sourceFrame) const {
    if (palettes.empty() || sourceFrame < 0 || static_cast<size_t>(sourceFrame) >= display.size()) {
        return nullptr;
    }
    const int32_t packet = display[static_cast<size_t>(sourceFrame)];
    auto after = std::upper_bound(
        palettes.begin(), palettes.end(), packet,
        [](int32_t wanted, const PaletteChange& change) { return wanted < change.packet; });
    return after == palettes.begin() ? nullptr : &std::prev(after)->argb;
}

} // namespace hxmovie
