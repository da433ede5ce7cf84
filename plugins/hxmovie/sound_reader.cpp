#include "sound_reader.h"

#include "demuxer_seek.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace hxmovie {

namespace {
// Decoding forward is cheaper than seeking for gaps up to this many seconds.
constexpr int64_t kForwardSeconds = 2;
} // namespace

HXSoundReader::HXSoundReader(const SoundIndex& index, std::string path, HXAvInputPtr input,
                             HXAvCodecContextPtr decoder)
    : m_index(index), m_path(std::move(path)), m_input(std::move(input)),
      m_decoder(std::move(decoder)), m_packet(av_packet_alloc()), m_frame(av_frame_alloc()) {
    if (!m_packet || !m_frame) {
        return;
    }
    DiscardOtherStreams();
    const auto source = static_cast<AVSampleFormat>(m_decoder->sample_fmt);
    m_targetFormat = (source == AV_SAMPLE_FMT_U8 || source == AV_SAMPLE_FMT_U8P)
                         ? AV_SAMPLE_FMT_U8
                         : AV_SAMPLE_FMT_S16;
    m_channels = m_decoder->ch_layout.nb_channels;
    m_blockAlign = static_cast<uint32_t>(m_channels * av_get_bytes_per_sample(m_targetFormat));
    // PCM packets stand alone; every other codec is decoded from the start (FFmpeg marks
    // most sound codecs intra-only, which says nothing about the decoder's carried state).
    const bool pcm = m_decoder->codec_id >= AV_CODEC_ID_PCM_S16LE &&
                     m_decoder->codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
    if (!pcm && m_blockAlign > 0) {
        m_cache = std::make_unique<HXDecodedSoundCache>(m_blockAlign, SoundCacheLimit());
    }
    SwrContext* raw = nullptr;
    if (m_channels <= 0 || m_decoder->sample_rate <= 0 ||
        swr_alloc_set_opts2(&raw, &m_decoder->ch_layout, m_targetFormat, m_decoder->sample_rate,
                            &m_decoder->ch_layout, source, m_decoder->sample_rate, 0,
                            nullptr) < 0) {
        return;
    }
    m_converter.reset(raw);
    av_opt_set_int(m_converter.get(), "dither_method", SWR_DITHER_NONE, 0);
    m_valid = swr_init(m_converter.get()) >= 0;
}

bool HXSoundReader::ResetDecoder() {
    if (!m_cache) {
        avcodec_flush_buffers(m_decoder.get());
        return true;
    }
    // A flush keeps state that only opening the decoder anew sets back.
    HXAvCodecContextPtr fresh = OpenDecoder(*m_input->streams[m_index.stream]);
    if (!fresh || fresh->sample_fmt != m_decoder->sample_fmt) {
        return false;
    }
    m_decoder = std::move(fresh);
    return true;
}

MRPWAVEFORMATEX HXSoundReader::Format() const {
    MRPWAVEFORMATEX format{};
    format.wFormatTag = MRP_WAVE_FORMAT_PCM;
    format.nChannels = static_cast<uint16_t>(m_channels);
    format.nSamplesPerSec = static_cast<uint32_t>(m_decoder->sample_rate);
    format.nBlockAlign = static_cast<uint16_t>(m_blockAlign);
    format.nAvgBytesPerSec = format.nSamplesPerSec * m_blockAlign;
    format.wBitsPerSample = m_targetFormat == AV_SAMPLE_FMT_U8 ? 8 : 16;
    format.cbSize = 0;
    return format;
}

bool HXSoundReader::Append(const AVFrame& frame) {
    if (frame.nb_samples <= 0) {
        return true;
    }
    // The converter takes a faster path for aligned buffers whose rounding differs in the
    // last bit; converting into an aligned scratch block every time keeps a sample's value
    // the same however the reads before it fell.
    const size_t bytes = static_cast<size_t>(frame.nb_samples) * m_blockAlign;
    if (m_scratchSize < bytes) {
        m_scratch.reset(static_cast<uint8_t*>(av_malloc(bytes)));
        m_scratchSize = m_scratch ? bytes : 0;
        if (!m_scratch) {
            return false;
        }
    }
    uint8_t* out[1] = {m_scratch.get()};
    const int converted =
        swr_convert(m_converter.get(), out, frame.nb_samples,
                    const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (converted < 0) {
        return false;
    }
    m_pending.insert(m_pending.end(), m_scratch.get(),
                     m_scratch.get() + static_cast<size_t>(converted) * m_blockAlign);
    m_next += converted;
    m_packetSamples += converted;
    return true;
}

void HXSoundReader::AlignAfterPacket() {
    // The index places the end of what each packet decodes to. A decoder that starts after a
    // seek without the previous block (Vorbis) yields less for its first packet; its samples
    // still end where the index says.
    if (m_packetIndex < 0 || static_cast<size_t>(m_packetIndex) >= m_index.packets.size()) {
        return;
    }
    const auto next = static_cast<size_t>(m_packetIndex) + 1;
    const int64_t end =
        next < m_index.packets.size() ? m_index.packets[next].firstSample : m_index.totalSamples;
    if (m_next == end) {
        return;
    }
    const auto pendingSamples = static_cast<int64_t>(m_pending.size() / m_blockAlign);
    const int64_t keep = std::min(m_packetSamples, pendingSamples);
    m_pending.erase(m_pending.begin(),
                    m_pending.begin() +
                        static_cast<ptrdiff_t>((pendingSamples - keep) * m_blockAlign));
    m_pendingStart = end - keep;
    m_next = end;
}

int64_t HXSoundReader::PacketIndexOf(const AVPacket& packet) const {
    // The file position identifies a packet best; failing that, a stamp the index holds.
    // Some demuxers stamp packets wrongly after a seek: those land nowhere and the reader
    // starts over from the beginning.
    if (const SoundPacketEntry* stored = m_index.PacketStoredAt(packet.pos)) {
        return stored - m_index.packets.data();
    }
    if (m_index.positionsAscending) {
        return -1; // a packet at an unknown place: the demuxer split or resynchronised
    }
    const bool byPts = packet.pts != AV_NOPTS_VALUE;
    const int64_t stamp = byPts ? packet.pts : packet.dts;
    if (stamp == AV_NOPTS_VALUE) {
        return -1;
    }
    auto it = std::lower_bound(m_index.packets.begin(), m_index.packets.end(), stamp,
                               [byPts](const SoundPacketEntry& e, int64_t value) {
                                   return (byPts ? e.pts : e.dts) < value;
                               });
    if (it == m_index.packets.end() || (byPts ? it->pts : it->dts) != stamp) {
        return -1;
    }
    return it - m_index.packets.begin();
}

bool HXSoundReader::Restart() {
    // A fresh demuxer returns the packets exactly as the index saw them.
    HXAvInputPtr input = OpenInput(m_path.c_str());
    if (!input || static_cast<unsigned>(m_index.stream) >= input->nb_streams) {
        return false;
    }
    m_input = std::move(input);
    DiscardOtherStreams();
    if (!ResetDecoder()) {
        return false;
    }
    swr_init(m_converter.get());
    m_pending.clear();
    m_pendingStart = 0;
    m_next = 0;
    m_atEnd = false;
    m_seekPending = false;
    m_packetIndex = -1; // the next packet is the first: counted from there
    m_countFromFirst = true;
    return true;
}

void HXSoundReader::DiscardOtherStreams() {
    for (unsigned i = 0; i < m_input->nb_streams; ++i) {
        m_input->streams[i]->discard =
            static_cast<int>(i) == m_index.stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
}

bool HXSoundReader::DecodeMore() {
    for (;;) {
        const int received = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        if (received == 0) {
            const bool appended = Append(*m_frame);
            av_frame_unref(m_frame.get());
            return appended;
        }
        if (received != AVERROR(EAGAIN) || m_atEnd) {
            m_atEnd = true;
            return false;
        }
        int readResult = 0;
        for (;;) {
            readResult = ReadPacket(*m_input, *m_packet);
            if (readResult < 0 ||
                (m_packet->stream_index == m_index.stream && m_packet->size > 0)) {
                break;
            }
            av_packet_unref(m_packet.get());
        }
        if (readResult < 0) {
            m_atEnd = true;
            avcodec_send_packet(m_decoder.get(), nullptr);
            // Drain what the decoder still holds.
            if (avcodec_receive_frame(m_decoder.get(), m_frame.get()) == 0) {
                const bool appended = Append(*m_frame);
                av_frame_unref(m_frame.get());
                m_atEnd = false;
                return appended;
            }
            return false;
        }
        if (!m_cache) {
            AlignAfterPacket(); // compressed sound lies where its decode from the start puts it
        }
        if (m_seekPending) {
            const int64_t landed = PacketIndexOf(*m_packet);
            if (landed < 0 ||
                m_index.packets[static_cast<size_t>(landed)].firstSample > m_seekTarget) {
                av_packet_unref(m_packet.get());
                return false;
            }
            m_next = m_index.packets[static_cast<size_t>(landed)].firstSample;
            m_pendingStart = m_next;
            m_pending.clear();
            m_seekPending = false;
            m_packetIndex = landed;
        } else if (m_packetIndex >= 0) {
            ++m_packetIndex;
        } else if (m_countFromFirst) {
            m_packetIndex = 0;
        }
        m_countFromFirst = false;
        m_packetSamples = 0;
        const int sent = avcodec_send_packet(m_decoder.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        if (sent < 0 && sent != AVERROR_INVALIDDATA) {
            return false;
        }
    }
}

bool HXSoundReader::Seek(int64_t sample) {
    // The converter keeps a little history; a seek starts it afresh, as at the file's start.
    swr_init(m_converter.get());
    if (SeeksAreUnreliable(*m_input)) {
        return Restart();
    }
    const size_t start = m_index.PacketAt(sample);
    if (!ResetDecoder()) {
        return false;
    }
    m_pending.clear();
    m_atEnd = false;
    // Where the demuxer lands is learnt from the first packet it returns.
    m_seekPending = true;
    return SeekDemuxer(*m_input, m_index.stream, m_index.packets[start].dts,
                       m_index.packets[start].pts);
}

void HXSoundReader::DropPendingBefore(int64_t sample) {
    if (sample <= m_pendingStart) {
        return;
    }
    const auto pendingSamples = static_cast<int64_t>(m_pending.size() / m_blockAlign);
    const int64_t drop = std::min(sample - m_pendingStart, pendingSamples);
    m_pending.erase(m_pending.begin(),
                    m_pending.begin() + static_cast<ptrdiff_t>(drop * m_blockAlign));
    m_pendingStart += drop;
}

void HXSoundReader::StoreDecoded(int64_t want) {
    // After starting over, the cache has the first samples already.
    DropPendingBefore(m_cache->End());
    if (!m_pending.empty() && m_pendingStart == m_cache->End() && m_cache->Append(m_pending)) {
        m_pending.clear();
        m_pendingStart = m_next;
        return;
    }
    // Past the cache's limit only what is still to come is kept.
    DropPendingBefore(want);
}

int64_t HXSoundReader::ReadDecoded(int64_t first, int64_t count, std::span<uint8_t> target) {
    int64_t written = 0;
    bool restarted = false;
    while (written < count) {
        const int64_t want = first + written;
        uint8_t* into = target.data() + static_cast<size_t>(written) * m_blockAlign;
        if (want < m_cache->End()) {
            const int64_t take = std::min(count - written, m_cache->End() - want);
            if (!m_cache->Read(want, {into, static_cast<size_t>(take) * m_blockAlign})) {
                return -1;
            }
            written += take;
            continue;
        }
        const int64_t pendingEnd =
            m_pendingStart + static_cast<int64_t>(m_pending.size() / m_blockAlign);
        if (want >= m_pendingStart && want < pendingEnd) {
            const int64_t take = std::min(count - written, pendingEnd - want);
            std::memcpy(
                into, m_pending.data() + static_cast<size_t>(want - m_pendingStart) * m_blockAlign,
                static_cast<size_t>(take) * m_blockAlign);
            written += take;
            continue;
        }
        if (want < m_pendingStart) {
            // Behind the decoder and beyond the cache: only a decode from the start gives the
            // same samples again.
            if (restarted || !Restart()) {
                break;
            }
            restarted = true;
            continue;
        }
        if (!DecodeMore()) {
            break;
        }
        StoreDecoded(want);
    }
    return written;
}

int64_t HXSoundReader::Read(int64_t first, int64_t count, std::span<uint8_t> target) {
    if (!m_valid || first < 0 || count < 0) {
        return -1;
    }
    count = std::min<int64_t>(count, static_cast<int64_t>(target.size() / m_blockAlign));
    count = std::max<int64_t>(0, std::min(count, m_index.totalSamples - first));
    if (m_cache) {
        return ReadDecoded(first, count, target);
    }
    int64_t written = 0;
    bool seeked = false;
    bool restarted = false;
    while (written < count) {
        const int64_t want = first + written;
        const int64_t pendingEnd =
            m_pendingStart + static_cast<int64_t>(m_pending.size() / m_blockAlign);
        if (want >= m_pendingStart && want < pendingEnd) {
            const int64_t take = std::min(count - written, pendingEnd - want);
            std::memcpy(target.data() + static_cast<size_t>(written) * m_blockAlign,
                        m_pending.data() +
                            static_cast<size_t>(want - m_pendingStart) * m_blockAlign,
                        static_cast<size_t>(take) * m_blockAlign);
            written += take;
            continue;
        }
        // After a seek the decoder runs forward however far the sample is; without one, a
        // short way forward is cheaper than seeking.
        const bool ahead =
            want >= m_next && (seeked || want - m_next <= kForwardSeconds * m_decoder->sample_rate);
        if (!m_seekPending && (!ahead || m_atEnd)) {
            if (seeked || !Seek(want)) {
                break; // passed or out of reach: the frame gets what was read
            }
            m_seekTarget = want;
            seeked = true;
        }
        // Keep only what is still to come.
        if (!m_seekPending && want >= pendingEnd) {
            m_pending.clear();
            m_pendingStart = m_next;
        }
        if (!DecodeMore()) {
            if (m_seekPending) {
                // The seek landed on a packet the index does not know: start over.
                if (restarted || !Restart()) {
                    break;
                }
                restarted = true;
            } else if (m_next <= want) {
                break;
            }
        }
    }
    return written;
}

} // namespace hxmovie
