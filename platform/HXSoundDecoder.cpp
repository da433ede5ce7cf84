/*
 * Turns compressed wave data into decoded frames with libavcodec. Open finds the codec and sets up
 * its context from the wave format; Decode then cuts the input into packets, by a parser where the
 * codec has one and by block size otherwise. SendPacket passes each packet to the codec and hands
 * the resulting frames to the sink. Parser, codec and pending bytes carry state between calls, so
 * one decoder serves one stream, fed in order.
 */
#include "HXSoundDecoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace {

// Linear formats are turned away first, because the RIFF table lists PCM and float tags too and
// would find decoders for them. Null also when the tag is unknown or this libavcodec has no
// decoder for it.
const AVCodec* DecoderFor(const HXWaveFormat& format) {
    if (format.IsLinear()) {
        return nullptr;
    }
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    const AVCodecID id = av_codec_get_id(tables, format.tag);
    return id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
}

// Packets of whole blocks, large enough that byte-per-block formats (mu-law) are not
// decoded one byte at a time.
constexpr std::size_t kPacketTarget = 4096;

} // namespace

bool HXSoundDecoder::CanDecode(const HXWaveFormat& format) {
    return DecoderFor(format) != nullptr;
}

std::unique_ptr<HXSoundDecoder> HXSoundDecoder::Open(const HXWaveFormat& format) {
    const AVCodec* codec = DecoderFor(format);
    if (codec == nullptr) {
        return nullptr;
    }
    auto decoder = std::make_unique<HXSoundDecoder>();
    decoder->m_context.reset(avcodec_alloc_context3(codec));
    decoder->m_packet.reset(av_packet_alloc());
    decoder->m_frame.reset(av_frame_alloc());
    AVCodecContext* context = decoder->m_context.get();
    if (context == nullptr || !decoder->m_packet || !decoder->m_frame) {
        return nullptr;
    }
    // A wave stream has no headers of its own that every codec could read, so the format's fields
    // must be in the context before avcodec_open2.
    context->sample_rate = static_cast<int>(format.rate);
    av_channel_layout_default(&context->ch_layout, format.channels);
    context->block_align = format.blockAlign;
    context->bits_per_coded_sample = format.bitsPerSample;
    context->bit_rate = int64_t{format.averageBytesPerSecond} * 8;
    context->codec_tag = format.tag;
    if (!format.extra.empty()) {
        // libavcodec requires zeroed padding after the extra data and an av_malloc buffer, which
        // is freed along with the context.
        context->extradata =
            static_cast<uint8_t*>(av_mallocz(format.extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (context->extradata == nullptr) {
            return nullptr;
        }
        std::memcpy(context->extradata, format.extra.data(), format.extra.size());
        context->extradata_size = static_cast<int>(format.extra.size());
    }
    if (avcodec_open2(context, codec, nullptr) < 0) {
        return nullptr;
    }
    // Null when libavcodec has no parser for this codec; Decode then takes the block path.
    decoder->m_parser.reset(av_parser_init(codec->id));
    decoder->m_blockAlign = format.blockAlign;
    return decoder;
}

bool HXSoundDecoder::Decode(std::span<const uint8_t> in, const FrameSink& sink) {
    if (m_parser) {
        // Frames of MPEG audio and the like do not line up with buffers; the parser finds them.
        const uint8_t* data = in.data();
        std::size_t left = in.size();
        while (left > 0) {
            uint8_t* packet = nullptr;
            int packetSize = 0;
            // Offers at most 4096 bytes at a time, which also keeps the size within int. The
            // parser may use fewer, so the loop advances by `used`, and it holds an incomplete
            // frame itself until later input completes it.
            const int chunk = static_cast<int>(std::min<std::size_t>(left, kPacketTarget));
            const int used = av_parser_parse2(m_parser.get(), m_context.get(), &packet, &packetSize,
                                              data, chunk, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0) {
                return false;
            }
            data += used;
            left -= static_cast<std::size_t>(used);
            if (packetSize > 0 && !SendPacket(packet, static_cast<std::size_t>(packetSize), sink)) {
                return false;
            }
            // With nothing consumed and nothing produced, another round would be the same; leaving
            // avoids an endless loop.
            if (used == 0 && packetSize == 0) {
                break;
            }
        }
        return true;
    }
    // Block formats: whole blocks go to the decoder, a partial one waits for its rest.
    m_pending.insert(m_pending.end(), in.begin(), in.end());
    // The largest multiple of the block size within 4096, but at least one block: blocks of 36
    // bytes give 113 * 36 = 4068, blocks of 8192 give 8192.
    const std::size_t packetBytes =
        std::max<std::size_t>(1, kPacketTarget / m_blockAlign) * m_blockAlign;
    std::size_t offset = 0;
    bool ok = true;
    while (ok && m_pending.size() - offset >= m_blockAlign) {
        const std::size_t whole = (m_pending.size() - offset) / m_blockAlign * m_blockAlign;
        const std::size_t size = std::min(whole, packetBytes);
        ok = SendPacket(m_pending.data() + offset, size, sink);
        offset += size;
    }
    if (!ok) {
        // Drops the bytes kept so far, so that the next call does not run into the same bad data
        // again.
        m_pending.clear();
        return false;
    }
    // Erased once after the loop, not per packet, which would move the remaining bytes each time.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

// Sends one packet and drains the codec completely. Frames left inside could make it refuse the
// next packet.
bool HXSoundDecoder::SendPacket(const uint8_t* data, std::size_t size, const FrameSink& sink) {
    av_packet_unref(m_packet.get());
    // The copy gives the codec a buffer with the padding it needs past the end, which `data` may
    // lack.
    if (av_new_packet(m_packet.get(), static_cast<int>(size)) < 0) {
        return false;
    }
    std::memcpy(m_packet->data, data, size);
    const int sent = avcodec_send_packet(m_context.get(), m_packet.get());
    av_packet_unref(m_packet.get());
    if (sent < 0) {
        return false;
    }
    for (;;) {
        const int result = avcodec_receive_frame(m_context.get(), m_frame.get());
        // EAGAIN means the codec wants more input: the normal end of a packet, even one that gave
        // no frame.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            return false;
        }
        const bool taken = sink(*m_frame);
        av_frame_unref(m_frame.get());
        if (!taken) {
            return false;
        }
    }
}
