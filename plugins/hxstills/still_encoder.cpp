/*
 * Encodes one bottom-up 8-bit or 24-bit frame into the bytes of a still image with the FFmpeg
 * encoder its format entry names. EncodeStill checks the frame's layout, sets up the encoder, and
 * fills an FFmpeg picture either by copying indexes and palette or through the scaler. The fill
 * helpers rely on those checks and do not repeat them. The output bytes are replaced only after
 * the encoder has delivered its packet.
 */
#include "still_encoder.h"

#include <cstring>

#include "HXAvOwners.h"
#include "mrprowstride.h"

namespace hxstills {

namespace {

AVPixelFormat PictureFormat(const StillFormatEntry& entry, uint16_t bits) {
    if (entry.format == StillFormat::Jpeg) {
        return AV_PIX_FMT_YUVJ420P;
    }
    if (entry.format == StillFormat::WebP) {
        return AV_PIX_FMT_YUV420P;
    }
    return bits == 8 ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_RGB24;
}

// FFmpeg's JPEG scale runs from 1 (best) to 31; WebP takes the quality itself.
void SetQuality(AVCodecContext& context, const StillFormatEntry& entry, uint32_t quality) {
    if (!entry.lossy) {
        return;
    }
    context.flags |= AV_CODEC_FLAG_QSCALE;
    // Clamping comes first because 100 - clamped is unsigned and would wrap for a quality above
    // 100.
    const uint32_t clamped = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    // For JPEG, quality 100 gives 1, 90 gives 1 + 300 / 99 = 4, and 1 gives 31. The division drops
    // the remainder, so 97 to 100 all give 1.
    const int scale = entry.format == StillFormat::Jpeg
                          ? static_cast<int>(1 + (100 - clamped) * 30 / 99)
                          : static_cast<int>(clamped);
    context.global_quality = scale * FF_QP2LAMBDA;
}

void FillPalette(AVFrame& picture, const FrameView& frame) {
    const int32_t width = frame.header->biWidth;
    const int32_t height = frame.header->biHeight;
    const auto stride = static_cast<std::size_t>(MRPRowStride(width, 8));
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(picture.data[0] + static_cast<std::ptrdiff_t>(y) * picture.linesize[0],
                    frame.pixels + stride * static_cast<std::size_t>(height - 1 - y),
                    static_cast<std::size_t>(width));
    }
    // All 256 entries are read whatever the header says, so frame.colours must point to a full
    // table.
    for (uint32_t i = 0; i < 256; ++i) {
        const MRPRGBQUAD& c = frame.colours[i];
        // Opaque entries only: a palette PNG then carries no transparency chunk.
        const uint32_t argb =
            0xFF000000u | uint32_t{c.rgbRed} << 16 | uint32_t{c.rgbGreen} << 8 | c.rgbBlue;
        std::memcpy(picture.data[1] + 4 * i, &argb, 4);
    }
}

bool FillFromColour(AVFrame& picture, const FrameView& frame) {
    const int32_t width = frame.header->biWidth;
    const int32_t height = frame.header->biHeight;
    HXSwsPtr scaler(sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height,
                                   static_cast<AVPixelFormat>(picture.format), SWS_BICUBIC, nullptr,
                                   nullptr, nullptr));
    if (!scaler) {
        return false;
    }
    const auto stride = static_cast<int>(MRPRowStride(width, 24));
    // The last row in memory is the top of the image. Starting there with a negative stride gives
    // the encoder its rows top-down without a separate flip.
    const uint8_t* lastRow =
        frame.pixels + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1);
    const uint8_t* source[4] = {lastRow, nullptr, nullptr, nullptr};
    const int sourceStride[4] = {-stride, 0, 0, 0};
    return sws_scale(scaler.get(), source, sourceStride, 0, height, picture.data,
                     picture.linesize) == height;
}

} // namespace

bool EncodeStill(const StillFormatEntry& entry, const FrameView& frame, uint32_t quality,
                 std::vector<uint8_t>& bytes, std::string& error) {
    const MRPBITMAPINFOHEADER* header = frame.header;
    // The height must be positive because the fill helpers take the rows as bottom-up and start
    // from row height - 1. Only lossless formats take 8-bit frames, and these need their colour
    // table.
    if (header == nullptr || frame.pixels == nullptr || header->biWidth <= 0 ||
        header->biHeight <= 0 || header->biCompression != MRP_BI_RGB ||
        (header->biBitCount != 8 && header->biBitCount != 24) ||
        (header->biBitCount == 8 && (entry.lossy || frame.colours == nullptr))) {
        error = "the frame is not in a layout this format takes";
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(entry.encoder);
    HXAvCodecContextPtr context(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    HXAvFramePtr picture(av_frame_alloc());
    HXAvPacketPtr packet(av_packet_alloc());
    if (!context || !picture || !packet) {
        error = "FFmpeg has no encoder for this format";
        return false;
    }
    const AVPixelFormat format = PictureFormat(entry, header->biBitCount);
    context->width = header->biWidth;
    context->height = header->biHeight;
    context->pix_fmt = format;
    // FFmpeg will not open a video encoder without a time base.
    context->time_base = AVRational{1, 25};
    context->thread_count = 1;
    if (entry.format == StillFormat::Jpeg) {
        context->color_range = AVCOL_RANGE_JPEG;
    }
    SetQuality(*context, entry, quality);
    picture->format = format;
    picture->width = header->biWidth;
    picture->height = header->biHeight;
    // av_frame_get_buffer needs the format and size set above. It may pad the rows, so the fill
    // helpers step by linesize, not by width.
    if (avcodec_open2(context.get(), codec, nullptr) < 0 ||
        av_frame_get_buffer(picture.get(), 0) < 0) {
        error = "the encoder refused the picture";
        return false;
    }
    if (format == AV_PIX_FMT_PAL8) {
        FillPalette(*picture, frame);
    } else if (!FillFromColour(*picture, frame)) {
        error = "the picture could not be converted for the encoder";
        return false;
    }
    if (entry.lossy) {
        // With the qscale flag set, the JPEG encoder takes its scale from the frame, so this must
        // precede the send.
        picture->quality = context->global_quality;
    }
    // The null frame ends the input, so an encoder that delays its output delivers the packet now.
    if (avcodec_send_frame(context.get(), picture.get()) < 0 ||
        avcodec_send_frame(context.get(), nullptr) < 0 ||
        avcodec_receive_packet(context.get(), packet.get()) < 0) {
        error = "the encoder failed";
        return false;
    }
    bytes.assign(packet->data, packet->data + packet->size);
    return true;
}

} // namespace hxstills
