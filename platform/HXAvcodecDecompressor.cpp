/*
 * Decodes FourCC video through libavcodec. The handler checks that the input and output headers
 * fit together, opens a codec context and passes it to a decompressor, which owns it from then on.
 * Each Decompress call sends one chunk, drains the decoder and writes only the newest picture,
 * either scaled to BGR24 or copied as colour indices with their table. The output buffer serves as
 * memory between calls: when there is no new picture it is left untouched, so it must still hold
 * the previous one.
 */
#include "HXAvcodecDecompressor.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "HXAvOwners.h"
#include "HXImageLayout.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

namespace {

// Both DecoderFor and OutputLayout turn these formats away, so this handler never claims them.
bool IsBuiltInCompression(uint32_t compression) {
    return compression == MRP_BI_RGB || compression == MRP_BI_RLE8 || compression == MRP_BI_RLE4 ||
           compression == MRP_BI_BITFIELDS;
}

const AVCodec* DecoderFor(uint32_t fourcc) {
    if (IsBuiltInCompression(fourcc)) {
        return nullptr;
    }
    // av_codec_get_id walks the list until it meets a null, so the closing entry is needed.
    const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
    const AVCodecID id = av_codec_get_id(tables, fourcc);
    // Null also covers a known codec for which the FFmpeg library in use has no decoder.
    return id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
}

// The JPEG pixel formats are the plain ones at full range; libswscale wants them so named.
AVPixelFormat PlainFormat(AVPixelFormat format, bool& fullRange) {
    // Set in advance for the JPEG cases; the default case takes it back.
    fullRange = true;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        return AV_PIX_FMT_YUV411P;
    default:
        fullRange = false;
        return format;
    }
}

class AvcodecDecompressor final : public HXDecompressor {
public:
    AvcodecDecompressor(const MRPBITMAPINFOHEADER& from, const MRPBITMAPINFOHEADER& to,
                        const HXImageLayout& out, HXAvCodecContextPtr context)
        : m_from(from), m_to(to), m_out(out), m_context(std::move(context)),
          m_packet(av_packet_alloc()), m_frame(av_frame_alloc()), m_latest(av_frame_alloc()) {}

    // The constructor cannot report a failed allocation, so Open asks here before it hands the
    // object out.
    bool IsReady() const { return m_context && m_packet && m_frame && m_latest; }

    bool Decompress(const HXImageSource& in, const HXImageTarget& out, bool hurry) override {
        // The codec and the layout were set up for these two geometries, and WriteFrame relies on
        // the buffer having room for a whole image.
        if (in.header == nullptr || out.header == nullptr ||
            !SameImageGeometry(*in.header, m_from) || !SameImageGeometry(*out.header, m_to) ||
            out.bits.size() < m_out.imageSize) {
            return false;
        }
        // Until a first picture arrives there is nothing to repeat, so the buffer starts as zeros.
        // This comes before the test for an empty chunk, which may well be the first one.
        if (!m_started) {
            std::memset(out.bits.data(), 0, m_out.imageSize);
            m_started = true;
        }
        // An empty chunk repeats the previous picture; handing it to the decoder would
        // instead mean the end of the stream.
        if (in.bits.empty()) {
            return true;
        }
        if (!SendPacket(in, hurry)) {
            return false;
        }
        bool haveFrame = false;
        // One packet can release no frame, one or several. Reading until the decoder asks for more
        // input leaves it ready for the next packet.
        for (;;) {
            const int result = avcodec_receive_frame(m_context.get(), m_frame.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                break;
            }
            if (result < 0) {
                return false;
            }
            // Each receive call clears its frame first, so the newest picture is moved aside.
            av_frame_unref(m_latest.get());
            // av_frame_move_ref overwrites its target without freeing it, which is why m_latest is
            // unreferenced first.
            av_frame_move_ref(m_latest.get(), m_frame.get());
            haveFrame = true;
        }
        // A decoder that holds frames back for reordering gives none yet: the previous
        // picture stays, as it does for a skipped frame.
        if (!haveFrame || hurry) {
            return true;
        }
        const bool written = WriteFrame(out);
        av_frame_unref(m_latest.get());
        return written;
    }

private:
    bool SendPacket(const HXImageSource& in, bool hurry) {
        // av_new_packet takes an int and adds the padding to it, so the sum must still fit.
        if (in.bits.size() > static_cast<std::size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE)) {
            return false;
        }
        av_packet_unref(m_packet.get());
        if (av_new_packet(m_packet.get(), static_cast<int>(in.bits.size())) < 0) {
            return false;
        }
        // The data is copied because decoders may read past the end of a packet, and av_new_packet
        // provides the padding for that.
        std::memcpy(m_packet->data, in.bits.data(), in.bits.size());
        m_packet->flags |= AV_PKT_FLAG_KEY;
        if (!in.colours.empty()) {
            uint8_t* side =
                av_packet_new_side_data(m_packet.get(), AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
            if (side == nullptr) {
                return false;
            }
            // The side data has a fixed size of 256 entries; those beyond a shorter colour table
            // stay zero.
            std::memset(side, 0, AVPALETTE_SIZE);
            const std::size_t entries = std::min<std::size_t>(in.colours.size(), 256);
            for (std::size_t i = 0; i < entries; ++i) {
                // FFmpeg wants palette entries as native 32-bit ARGB values: red 0x12, green 0x34
                // and blue 0x56 become 0xFF123456.
                const uint32_t argb = 0xFF000000u | uint32_t{in.colours[i].rgbRed} << 16 |
                                      uint32_t{in.colours[i].rgbGreen} << 8 | in.colours[i].rgbBlue;
                std::memcpy(side + i * 4, &argb, 4);
            }
        }
        // These settings stay in the context, so each call sets them again in both directions. In
        // a hurry, frames that no other frame depends on are dropped, while reference frames are
        // still decoded so that later ones can build on them.
        m_context->skip_frame = hurry ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        m_context->skip_loop_filter = hurry ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
        m_context->skip_idct = hurry ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
        const int result = avcodec_send_packet(m_context.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        return result >= 0 || result == AVERROR(EAGAIN);
    }

    bool WriteFrame(const HXImageTarget& out) {
        const AVFrame& frame = *m_latest;
        // A stream can change its picture size midway; such a frame does not fit the buffer and is
        // refused.
        if (frame.width != static_cast<int>(m_out.width) ||
            frame.height != static_cast<int>(m_out.height)) {
            return false;
        }
        // Bottom-up frames are written from their last row with a negative stride.
        uint8_t* first = m_out.topDown
                             ? out.bits.data()
                             : out.bits.data() + std::size_t{m_out.height - 1} * m_out.rowStride;
        // For 320 by 240 in BGR24 with a row stride of 960, bottom-up writing starts at byte 239 *
        // 960 = 229440 and steps by -960.
        const int stride =
            m_out.topDown ? static_cast<int>(m_out.rowStride) : -static_cast<int>(m_out.rowStride);
        const auto format = static_cast<AVPixelFormat>(frame.format);
        if (m_out.bitCount == 8) {
            // A PAL8 frame keeps its indices in data[0] and its 256 colours in data[1].
            if (format != AV_PIX_FMT_PAL8 || frame.data[1] == nullptr) {
                return false;
            }
            for (uint32_t y = 0; y < m_out.height; ++y) {
                // Only `width` bytes are copied per row, as the two sides may pad their rows
                // differently.
                std::memcpy(first + std::ptrdiff_t{stride} * y,
                            frame.data[0] + std::ptrdiff_t{frame.linesize[0]} * y, m_out.width);
            }
            const std::size_t entries = std::min<std::size_t>(out.colours.size(), 256);
            for (std::size_t i = 0; i < entries; ++i) {
                uint32_t argb;
                std::memcpy(&argb, frame.data[1] + i * 4, 4);
                // The reverse of the packing in SendPacket: the low byte is blue, and alpha is
                // dropped.
                out.colours[i] =
                    MRPRGBQUAD{static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                               static_cast<uint8_t>(argb >> 16), 0};
            }
            return true;
        }
        bool fullRange = false;
        const AVPixelFormat plain = PlainFormat(format, fullRange);
        // sws_getCachedContext either returns the context it was given or frees it and makes
        // another. Ownership therefore has to be released first, or the old context would be freed
        // twice.
        m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame.width, frame.height, plain,
                                            frame.width, frame.height, AV_PIX_FMT_BGR24,
                                            SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!m_scaler) {
            return false;
        }
        // PlainFormat has taken the range out of the format, so the scaler is told about it
        // separately.
        if (fullRange) {
            HXSetScalerSourceColours(m_scaler.get(), nullptr, true);
        }
        uint8_t* planes[4] = {first, nullptr, nullptr, nullptr};
        int strides[4] = {stride, 0, 0, 0};
        const int rows =
            sws_scale(m_scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
        return rows == frame.height;
    }

    MRPBITMAPINFOHEADER m_from;
    MRPBITMAPINFOHEADER m_to;
    HXImageLayout m_out;
    HXAvCodecContextPtr m_context;
    HXAvPacketPtr m_packet;
    HXAvFramePtr m_frame;
    // The newest picture of the current call, kept apart from m_frame, which every receive call
    // clears.
    HXAvFramePtr m_latest;
    HXSwsPtr m_scaler;
    // Once set, whatever the output buffer holds counts as the previous picture.
    bool m_started = false;
};

class AvcodecHandler final : public HXDecompressorHandler {
public:
    bool CanDecompress(const MRPBITMAPINFOHEADER& from,
                       const MRPBITMAPINFOHEADER& to) const override {
        return OutputLayout(from, to).has_value() && DecoderFor(from.biCompression) != nullptr;
    }

    std::unique_ptr<HXDecompressor> Open(const MRPBITMAPINFOHEADER& from,
                                         const MRPBITMAPINFOHEADER& to) const override {
        const auto out = OutputLayout(from, to);
        const AVCodec* codec = DecoderFor(from.biCompression);
        if (!out || codec == nullptr) {
            return nullptr;
        }
        HXAvCodecContextPtr context(avcodec_alloc_context3(codec));
        if (!context) {
            return nullptr;
        }
        // Some codecs do not carry the picture size or sample depth in their data, so these fields
        // must be filled in before avcodec_open2.
        context->width = static_cast<int>(out->width);
        context->height = static_cast<int>(out->height);
        context->codec_tag = from.biCompression;
        context->bits_per_coded_sample = from.biBitCount;
        // One thread: frames come back in the call that delivered them, and the many open
        // streams of an editing session do not each start a thread pool.
        context->thread_count = 1;
        if (avcodec_open2(context.get(), codec, nullptr) < 0) {
            return nullptr;
        }
        auto decompressor =
            std::make_unique<AvcodecDecompressor>(from, to, *out, std::move(context));
        return decompressor->IsReady() ? std::move(decompressor) : nullptr;
    }

private:
    // Gives the output layout if the pair of headers can be served, and nothing otherwise.
    // CanDecompress and Open both go through it, so they agree on what is accepted.
    static std::optional<HXImageLayout> OutputLayout(const MRPBITMAPINFOHEADER& from,
                                                     const MRPBITMAPINFOHEADER& to) {
        if (IsBuiltInCompression(from.biCompression) || to.biCompression != MRP_BI_RGB) {
            return std::nullopt;
        }
        // Colour indices only come from decoders of palettized material.
        const bool indexed = to.biBitCount == 8 && from.biBitCount <= 8;
        if (to.biBitCount != 24 && !indexed) {
            return std::nullopt;
        }
        const auto out = ImageLayoutOf(to);
        // The sign of a height only tells the row order, so an input of -240 matches an output of
        // 240 rows. It is negated in 64 bits because the lowest 32-bit value has no positive
        // counterpart.
        if (!out || from.biWidth != to.biWidth ||
            (from.biHeight < 0 ? -int64_t{from.biHeight} : from.biHeight) != out->height ||
            av_image_check_size(out->width, out->height, 0, nullptr) < 0) {
            return std::nullopt;
        }
        return out;
    }
};

} // namespace

std::unique_ptr<HXDecompressorHandler> MakeAvcodecHandler() {
    return std::make_unique<AvcodecHandler>();
}
