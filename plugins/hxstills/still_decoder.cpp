/*
 * Turns the bytes of a PNG, JPEG, TIFF or WebP file into a bottom-up 8-bit or 24-bit picture. The
 * signature picks the format; a structure check and, for PNG, a size check come before FFmpeg sees
 * the bytes; the decoded frame's pixel format then picks one of three conversions. Each conversion
 * sizes the picture with Allocate before writing to it. A step that fails comes back as a
 * StillDecoding with a null picture and the reason in error.
 */
#include "still_decoder.h"

#include <cstring>
#include <vector>

#include "HXAvOwners.h"
#include "mrprowstride.h"
#include "still_file.h"
#include "still_formats.h"
#include "still_structure.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace hxstills {

namespace {

StillDecoding Refused(std::string why) {
    StillDecoding result;
    result.error = std::move(why);
    return result;
}

// The sides are tested before the product: PNG header values can reach 4294967295 each, and their
// product would overflow int64_t. 16384 x 16384 is exactly 2^28 and passes; 32767 x 8192 passes
// too, while 32767 x 8193 is over the area limit.
bool WithinLimits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

std::string TooLarge(int64_t width, int64_t height) {
    return "its picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is larger than 32767 pixels a side or 16384 x 16384 in all";
}

// The decoded picture, or null with the reason. The decoder is told the largest picture it
// may allocate, so a header claiming a huge one fails before any memory is taken for it.
HXAvFramePtr Decode(const StillFormatEntry& entry, std::span<const uint8_t> bytes,
                    std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(entry.codec);
    HXAvCodecContextPtr context(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    HXAvPacketPtr packet(av_packet_alloc());
    HXAvFramePtr frame(av_frame_alloc());
    // The packet's size is an int, and av_new_packet adds padding behind the data, so the largest
    // sizes are refused before the cast below.
    if (!context || !packet || !frame || bytes.size() > static_cast<std::size_t>(INT32_MAX - 64)) {
        error = "FFmpeg cannot decode this format";
        return nullptr;
    }
    // This bounds the area only. A picture of 40000 x 100 has 4000000 pixels and gets past it, so
    // the sides are checked again on the decoded frame.
    context->max_pixels = kMaxPixels;
    context->thread_count = 1;
    // Damage the decoder notices ends the decode instead of being concealed. TIFF's decoder
    // would also stop at every tag it does not know, which common writers (FFmpeg's own among
    // them) put in, so for TIFF only its own errors count.
    context->err_recognition = entry.format == StillFormat::Tiff
                                   ? AV_EF_CRCCHECK
                                   : AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_EXPLODE;
    if (avcodec_open2(context.get(), codec, nullptr) < 0 ||
        av_new_packet(packet.get(), static_cast<int>(bytes.size())) < 0) {
        error = "FFmpeg cannot decode this format";
        return nullptr;
    }
    std::memcpy(packet->data, bytes.data(), bytes.size());
    // The null packet marks the end of the input, so a decoder that holds its picture back for
    // more data gives it out now. One frame is taken.
    const bool decoded = avcodec_send_packet(context.get(), packet.get()) >= 0 &&
                         avcodec_send_packet(context.get(), nullptr) >= 0 &&
                         avcodec_receive_frame(context.get(), frame.get()) >= 0;
    if (!decoded) {
        // The size the decoder had settled on, if there was one, decides the reason. A width of 0
        // or less means there is none to report, so the picture counts as damaged.
        error = WithinLimits(context->width, context->height) || context->width <= 0
                    ? "its picture is damaged"
                    : TooLarge(context->width, context->height);
        return nullptr;
    }
    // A decoder can return a frame and only flag the errors in it. This matters most for TIFF,
    // which is decoded without AV_EF_EXPLODE.
    if (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
        error = "its picture is damaged";
        return nullptr;
    }
    if (!WithinLimits(frame->width, frame->height)) {
        error = TooLarge(frame->width, frame->height);
        return nullptr;
    }
    return frame;
}

// The zero fill also covers the padding at the end of each row, which CopyIndices does not write.
void Allocate(StillPicture& picture, const AVFrame& frame, uint16_t bits) {
    picture.width = frame.width;
    picture.height = frame.height;
    picture.bits = bits;
    const auto stride = static_cast<std::size_t>(MRPRowStride(frame.width, bits));
    picture.pixels.assign(stride * static_cast<std::size_t>(frame.height), 0);
}

// Rows of one byte a pixel, copied bottom-up.
void CopyIndices(StillPicture& picture, const AVFrame& frame) {
    const auto stride = static_cast<std::size_t>(MRPRowStride(frame.width, 8));
    for (int32_t y = 0; y < frame.height; ++y) {
        std::memcpy(picture.pixels.data() + stride * static_cast<std::size_t>(frame.height - 1 - y),
                    frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0],
                    static_cast<std::size_t>(frame.width));
    }
}

bool ToPalette(StillPicture& picture, const AVFrame& frame) {
    Allocate(picture, frame, 8);
    CopyIndices(picture, frame);
    for (uint32_t i = 0; i < kPaletteEntries; ++i) {
        // FFmpeg keeps each palette entry as a native 32-bit value with alpha on top: 0xFF102030
        // gives blue 0x30, green 0x20 and red 0x10. The memcpy avoids reading the byte table
        // through a uint32_t pointer. An alpha other than 0xFF is dropped and noted.
        uint32_t argb = 0;
        std::memcpy(&argb, frame.data[1] + 4 * i, 4);
        picture.colours[i] = MRPRGBQUAD{static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                                        static_cast<uint8_t>(argb >> 16), 0};
        picture.droppedAlpha = picture.droppedAlpha || (argb >> 24) != 0xFF;
    }
    return true;
}

bool ToGrey(StillPicture& picture, const AVFrame& frame) {
    Allocate(picture, frame, 8);
    CopyIndices(picture, frame);
    // A ramp in which entry i is grey level i, so the copied samples serve as palette indexes
    // unchanged.
    for (uint32_t i = 0; i < kPaletteEntries; ++i) {
        const auto level = static_cast<uint8_t>(i);
        picture.colours[i] = MRPRGBQUAD{level, level, level, 0};
    }
    return true;
}

// Any other layout becomes 24-bit through the scaler, which writes the rows bottom-up when
// given the last row and a negative stride. Alpha is left out, not blended.
bool ToColour(StillPicture& picture, const AVFrame& frame) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (descriptor == nullptr) {
        return false;
    }
    picture.droppedAlpha = (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    // Components deeper than 8 bits, such as those of a 16-bit PNG, lose their lower bits in the
    // 24-bit result.
    picture.reducedDepth = descriptor->comp[0].depth > 8;
    HXSwsPtr scaler(sws_getContext(frame.width, frame.height, format, frame.width, frame.height,
                                   AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) {
        return false;
    }
    Allocate(picture, frame, 24);
    const auto stride = static_cast<int>(MRPRowStride(frame.width, 24));
    uint8_t* lastRow = picture.pixels.data() + static_cast<std::size_t>(stride) *
                                                   static_cast<std::size_t>(frame.height - 1);
    uint8_t* target[4] = {lastRow, nullptr, nullptr, nullptr};
    const int targetStride[4] = {-stride, 0, 0, 0};
    return sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, target,
                     targetStride) == frame.height;
}

} // namespace

StillDecoding DecodeStill(std::span<const uint8_t> bytes) {
    StillFormat format{};
    if (!SniffStillFormat(bytes, format)) {
        return Refused("it is no PNG, JPEG, TIFF or WebP image");
    }
    const StillFormatEntry* entry = nullptr;
    for (const StillFormatEntry* candidate : ImportFormats()) {
        if (candidate->format == format) {
            entry = candidate;
        }
    }
    if (entry == nullptr) {
        return Refused("FFmpeg cannot decode this format");
    }
    std::string error;
    // Runs before the decoder, since FFmpeg can return a picture from a file that is cut short.
    if (!CheckStillComplete(format, bytes, error)) {
        return Refused(std::move(error));
    }
    // PNG states its size first (the IHDR chunk right after the signature): a picture too
    // large is said to be so, rather than damaged as its decoder's refusal would say.
    if (format == StillFormat::Png && bytes.size() >= 24) {
        // Reads a big-endian 32-bit number. Widening each byte to int64_t first keeps a top byte
        // of 0x80 or more from turning negative. Width lies at 16, after the 8-byte signature and
        // the chunk's length and type of 4 bytes each, and height at 20; hence the test for 24
        // bytes.
        const auto word = [&](std::size_t at) {
            return int64_t{bytes[at]} << 24 | int64_t{bytes[at + 1]} << 16 |
                   int64_t{bytes[at + 2]} << 8 | int64_t{bytes[at + 3]};
        };
        if (!WithinLimits(word(16), word(20))) {
            return Refused(TooLarge(word(16), word(20)));
        }
    }
    const HXAvFramePtr frame = Decode(*entry, bytes, error);
    if (!frame) {
        return Refused(std::move(error));
    }
    auto picture = std::make_unique<StillPicture>();
    bool converted = false;
    // Palette and 8-bit grey frames keep their samples; all other layouts, such as the YUV of a
    // colour JPEG, go through the scaler.
    switch (frame->format) {
    case AV_PIX_FMT_PAL8:
        converted = ToPalette(*picture, *frame);
        break;
    case AV_PIX_FMT_GRAY8:
        converted = ToGrey(*picture, *frame);
        break;
    default:
        converted = ToColour(*picture, *frame);
        break;
    }
    if (!converted) {
        return Refused("its pixel layout cannot be converted");
    }
    StillDecoding result;
    result.picture = std::move(picture);
    return result;
}

StillDecoding DecodeStillFile(const char* path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error)) {
        return Refused(std::move(error));
    }
    return DecodeStill(bytes);
}

} // namespace hxstills
