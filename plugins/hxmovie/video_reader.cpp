#include "video_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "demuxer_seek.h"
#include "mrprowstride.h"
#include "packed_frame.h"

namespace hxmovie {

namespace {
// Seeks tried for one frame, each one key frame further back, the last from the start.
constexpr int kSeekAttempts = 4;
// The longest stretch from a key frame to a frame reached by a jump over which the decoder is
// drained. Beyond it, draining saves little against the seek itself, while playing on from
// the frame would decode the whole stretch a second time.
constexpr int32_t kMostFramesToDrain = 64;

} // namespace

HXVideoReader::HXVideoReader(const VideoIndex& index, std::string path, HXAvInputPtr input,
                             HXAvCodecContextPtr decoder)
    : m_index(index), m_path(std::move(path)), m_input(std::move(input)),
      m_decoder(std::move(decoder)), m_width(m_decoder->width), m_height(m_decoder->height),
      m_palettized(m_input->streams[m_index.stream]->codecpar->format == AV_PIX_FMT_PAL8),
      m_orientation(TurnsUpright() ? OrientationOf(*m_input->streams[m_index.stream])
                                   : HXOrientation{}),
      m_packet(av_packet_alloc()), m_current(av_frame_alloc()),
      m_converter(m_width, m_height, m_palettized, m_orientation) {
    DiscardOtherStreams();
    m_positioned = true; // a freshly opened file starts at its first packet
}

int32_t HXVideoReader::SourceOfPts(int64_t pts) const {
    const auto& display = m_index.display;
    auto it =
        std::lower_bound(display.begin(), display.end(), pts, [&](int32_t packet, int64_t value) {
            return m_index.packets[static_cast<size_t>(packet)].pts < value;
        });
    if (it == display.end() || m_index.packets[static_cast<size_t>(*it)].pts != pts) {
        return -1;
    }
    return static_cast<int32_t>(it - display.begin());
}

bool HXVideoReader::Seek(int32_t keySource) {
    const VideoPacketEntry& key = m_index.KeyEntry(keySource);
    avcodec_flush_buffers(m_decoder.get());
    av_frame_unref(m_current.get());
    m_currentSource = -1;
    m_flushing = false;
    m_drained = false;
    m_seekedFromStart = false;
    m_counting = false;
    if (SeeksAreUnreliable(*m_input)) {
        return Reopen();
    }
    m_positioned = SeekDemuxer(*m_input, m_index.stream, key.dts, key.pts);
    // Untimed streams learn where the demuxer landed from the first packet it returns.
    m_seekPending = m_positioned && !m_index.timestamped;
    m_awaitKeyPicture = m_seekPending;
    return m_positioned;
}

bool HXVideoReader::Reopen() {
    // A fresh demuxer returns the packets exactly as the index saw them.
    HXAvInputPtr input = OpenInput(m_path.c_str());
    if (!input || static_cast<unsigned>(m_index.stream) >= input->nb_streams) {
        m_positioned = false;
        return false;
    }
    m_input = std::move(input);
    DiscardOtherStreams();
    m_nextOrdinal = 0;
    m_seekPending = false;
    m_awaitKeyPicture = false;
    m_counting = false;
    m_seekedFromStart = true;
    m_positioned = true;
    return true;
}

void HXVideoReader::DiscardOtherStreams() {
    for (unsigned i = 0; i < m_input->nb_streams; ++i) {
        m_input->streams[i]->discard =
            static_cast<int>(i) == m_index.stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
}

bool HXVideoReader::ReceiveNext() {
    for (;;) {
        const int received = avcodec_receive_frame(m_decoder.get(), m_current.get());
        if (received == 0) {
            if (m_index.timestamped) {
                int64_t pts = m_current->best_effort_timestamp;
                if (pts == AV_NOPTS_VALUE) {
                    pts = m_current->pts;
                }
                m_currentSource = SourceOfPts(pts);
                if (m_currentSource < 0) {
                    av_frame_unref(m_current.get());
                    continue; // a picture the index does not know is never delivered
                }
            } else {
                m_currentSource = UntimedSource();
                // After a seek, pictures shown before the key picture may need the group
                // before it (open GOP): only the key picture and what follows are trusted.
                const bool key =
                    m_current->key_frame != 0 || m_current->pict_type == AV_PICTURE_TYPE_I;
                if (m_awaitKeyPicture && !key) {
                    av_frame_unref(m_current.get());
                    m_counting = false; // place the key picture by its own stamp
                    continue;
                }
                m_awaitKeyPicture = false;
                m_counting = true;
            }
            return true;
        }
        if (received != AVERROR(EAGAIN) || m_flushing) {
            m_currentSource = -1;
            m_positioned = false;
            return false;
        }
        // The decoder wants input.
        int readResult = 0;
        for (;;) {
            readResult = ReadPacket(*m_input, *m_packet);
            if (readResult < 0) {
                break;
            }
            if (m_packet->stream_index == m_index.stream && m_packet->size > 0) {
                break;
            }
            av_packet_unref(m_packet.get());
        }
        if (readResult < 0) {
            m_flushing = true;
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        if (m_seekPending) {
            // Untimed streams count frames from the packet the seek landed on.
            const int64_t dts = m_packet->dts;
            auto it = std::find_if(m_index.packets.begin(), m_index.packets.end(),
                                   [dts](const VideoPacketEntry& e) { return e.dts == dts; });
            if (dts == AV_NOPTS_VALUE || it == m_index.packets.end()) {
                av_packet_unref(m_packet.get());
                m_positioned = false;
                return false;
            }
            m_nextOrdinal = static_cast<int32_t>(it - m_index.packets.begin());
            m_seekedFromStart = m_nextOrdinal == 0;
            m_seekPending = false;
        }
        if (m_index.timestamped) {
            // On the way to a frame, pictures no other picture refers to need no decoding;
            // the wanted one and everything after it are decoded in full.
            const bool before = m_targetPts != AV_NOPTS_VALUE && m_packet->pts != AV_NOPTS_VALUE &&
                                m_packet->pts < m_targetPts;
            m_decoder->skip_frame = before ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        }
        const bool wanted = m_drainAtTarget && m_packet->pts == m_targetPts;
        const int sent = avcodec_send_packet(m_decoder.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        if (wanted && sent >= 0) {
            // Everything the wanted picture refers to came before it in decoding order.
            m_drainAtTarget = false;
            m_drained = true;
            m_flushing = true;
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
            m_positioned = false;
            return false;
        }
        if (sent == AVERROR_INVALIDDATA && !m_index.timestamped) {
            ++m_nextOrdinal; // a damaged packet still takes its place in the sequence
        }
    }
}

int32_t HXVideoReader::UntimedSource() {
    // Decoders stamp their output from the packets' decoding times, the same way after a seek
    // as from the start, so the first picture after a seek is placed by its stamp less that
    // of the file's first picture. The pictures after it are counted: at the end of the file
    // the decoder drains without packets and only guesses its stamps.
    if (m_counting) {
        return m_nextOrdinal++;
    }
    const int64_t stamp = m_current->best_effort_timestamp;
    int32_t source = m_nextOrdinal;
    if (m_seekedFromStart && m_stampOrigin == AV_NOPTS_VALUE) {
        m_stampOrigin = stamp;
    }
    if (stamp != AV_NOPTS_VALUE && m_stampOrigin != AV_NOPTS_VALUE && stamp >= m_stampOrigin) {
        // Stamps count in the stream's time base: one frame is 1 / rate of it (1 in AVI).
        const double step =
            1.0 / (av_q2d(m_index.frameRate) * av_q2d(m_input->streams[m_index.stream]->time_base));
        const double frames = static_cast<double>(stamp - m_stampOrigin) / step;
        if (step > 0 && frames < static_cast<double>(INT32_MAX)) {
            source = static_cast<int32_t>(std::llround(frames));
        }
    }
    m_seekedFromStart = false;
    m_nextOrdinal = source + 1;
    return source;
}

bool HXVideoReader::DecodeSource(int32_t source, bool alone) {
    if (m_currentSource == source) {
        return true;
    }
    if (!m_index.timestamped && m_stampOrigin == AV_NOPTS_VALUE && source > 0) {
        // Learn the stamp of the first picture before the first seek into the file.
        const bool atStart = m_positioned && m_currentSource < 0 && m_seekedFromStart;
        if ((!atStart && !Seek(0)) || !ReceiveNext()) {
            m_positioned = false;
            return false;
        }
        if (m_currentSource == source) {
            return true;
        }
    }
    m_targetPts = m_index.timestamped ? m_index.Entry(source).pts : AV_NOPTS_VALUE;
    int32_t key = m_index.KeySourceFrame(source);
    if (!m_index.timestamped) {
        // Untimed streams number key packets in decoding order; with reordered pictures the
        // frames just after a key packet may be shown before its picture (open groups), so
        // the key used lies at least the reorder depth before the frame.
        const int depth = std::max(
            {m_decoder->has_b_frames, m_input->streams[m_index.stream]->codecpar->video_delay, 1});
        key = m_index.KeySourceFrame(std::max(0, source - depth - 1));
    }
    // Forward also while the decoder drains at the end of the file: it still holds pictures.
    const bool forward = m_positioned && !m_drained && source > m_currentSource &&
                         (key <= m_currentSource + 1 || SeeksAreUnreliable(*m_input));
    if (!forward && !Seek(key)) {
        return false;
    }
    for (int attempt = 0; attempt < kSeekAttempts; ++attempt) {
        // A drained decoder makes the next frame in sequence decode again from the key frame:
        // worth it only over a short stretch, and never where seeks start again from the
        // file's beginning.
        m_drainAtTarget = alone && !forward && m_index.timestamped &&
                          m_targetPts != AV_NOPTS_VALUE && source - key <= kMostFramesToDrain &&
                          !SeeksAreUnreliable(*m_input);
        while (ReceiveNext()) {
            if (m_currentSource == source) {
                return true;
            }
            if (m_currentSource > source) {
                break;
            }
        }
        // Landed after the frame: it depends on an earlier group; start one key frame back.
        key = attempt + 2 < kSeekAttempts && key > 0 ? m_index.KeySourceFrame(key - 1) : 0;
        if (!Seek(key)) {
            return false;
        }
    }
    m_positioned = false;
    return false;
}

const uint32_t* HXVideoReader::FrameColours() const {
    const std::array<uint32_t, 256>* stored = m_index.PaletteOf(m_currentSource);
    return stored != nullptr ? stored->data()
                             : reinterpret_cast<const uint32_t*>(m_current->data[1]);
}

bool HXVideoReader::DecodeMovieFrame(int32_t movieFrame, bool alone) {
    if (movieFrame < 0 || movieFrame >= m_index.MovieFrames() || !m_packet || !m_current) {
        return false;
    }
    const bool decoded = DecodeSource(m_index.SourceFrame(movieFrame), alone);
    m_drainAtTarget = false;
    return decoded;
}

bool HXVideoReader::ReadFrame(int32_t movieFrame, std::span<uint8_t> pixels, MRPRGBQUAD* colours,
                              bool alone) {
    return DecodeMovieFrame(movieFrame, alone) &&
           m_converter.Convert(*m_current, m_palettized ? FrameColours() : nullptr, pixels,
                               colours);
}

bool HXVideoReader::ReadPicture(int32_t movieFrame, HXHeldPicture& into, bool alone) {
    if (!DecodeMovieFrame(movieFrame, alone) || m_current->width != m_width ||
        m_current->height != m_height) {
        return false;
    }
    if (!into.frame) {
        into.frame.reset(av_frame_alloc());
    }
    if (!into.frame) {
        return false;
    }
    av_frame_unref(into.frame.get());
    if (av_frame_ref(into.frame.get(), m_current.get()) < 0) {
        return false;
    }
    into.colours.clear();
    if (m_palettized) {
        const uint32_t* argb = FrameColours();
        if (argb == nullptr) {
            return false;
        }
        into.colours.assign(argb, argb + kPaletteEntries);
    }
    return true;
}

bool HXVideoReader::FirstPalette(std::span<MRPRGBQUAD, 256> colours) {
    if (!m_palettized || !DecodeSource(m_index.SourceFrame(0)) ||
        m_current->format != AV_PIX_FMT_PAL8 || m_current->data[1] == nullptr) {
        return false;
    }
    const auto* argb = FrameColours();
    for (uint32_t i = 0; i < kPaletteEntries; ++i) {
        colours[i] = MRPRGBQUAD{static_cast<uint8_t>(argb[i]), static_cast<uint8_t>(argb[i] >> 8),
                                static_cast<uint8_t>(argb[i] >> 16), 0};
    }
    return true;
}

} // namespace hxmovie
