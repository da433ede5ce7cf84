#include "frame_converter.h"

#include <cstring>

#include "mrprowstride.h"
#include "packed_frame.h"
#include "picture_scaler.h"

namespace hxmovie {

namespace {
// swscale's YUV-to-RGB converters write a row in whole groups of pixels and, where the row
// has no room for the last group, leave the pixels after the last whole group unwritten.
constexpr int32_t kConverterGroupPixels = 16;
constexpr int kStagingAlignment = 64;

bool HasRoomForWholeGroups(int32_t width, size_t stride) {
    const auto grouped = static_cast<size_t>((width + kConverterGroupPixels - 1) /
                                             kConverterGroupPixels * kConverterGroupPixels);
    return stride >= grouped * 3;
}

bool IsFullRange(const AVFrame& frame) {
    switch (frame.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return frame.color_range == AVCOL_RANGE_JPEG;
    }
}
} // namespace

bool HXFrameConverter::ConvertPalettized(const AVFrame& frame, const uint32_t* argb,
                                         std::span<uint8_t> pixels, MRPRGBQUAD* colours) const {
    if (frame.format != AV_PIX_FMT_PAL8 || colours == nullptr || argb == nullptr) {
        return false;
    }
    const size_t stride = MRPRowStride(m_width, 8);
    for (int row = 0; row < m_height; ++row) {
        uint8_t* target = pixels.data() + stride * static_cast<size_t>(m_height - 1 - row);
        std::memcpy(target, frame.data[0] + static_cast<ptrdiff_t>(row) * frame.linesize[0],
                    static_cast<size_t>(m_width));
        std::memset(target + m_width, 0, stride - static_cast<size_t>(m_width));
    }
    for (uint32_t i = 0; i < kPaletteEntries; ++i) {
        colours[i].rgbBlue = static_cast<uint8_t>(argb[i]);
        colours[i].rgbGreen = static_cast<uint8_t>(argb[i] >> 8);
        colours[i].rgbRed = static_cast<uint8_t>(argb[i] >> 16);
        colours[i].rgbReserved = 0;
    }
    return true;
}

bool HXFrameConverter::Convert(const AVFrame& frame, const uint32_t* argb,
                               std::span<uint8_t> pixels, MRPRGBQUAD* colours) {
    if (frame.width != m_width || frame.height != m_height) {
        return false;
    }
    const size_t stride = MRPRowStride(m_width, m_palettized ? 8 : 24);
    if (pixels.size() < stride * static_cast<size_t>(m_height)) {
        return false;
    }
    if (m_palettized) {
        return ConvertPalettized(frame, argb, pixels, colours);
    }
    const auto format = static_cast<AVPixelFormat>(frame.format);
    // A converter is made once per picture format (the cached-context call of swscale would
    // rebuild it for every full-range frame).
    if (!m_scaler || format != m_scalerFormat || frame.colorspace != m_scalerColourSpace ||
        IsFullRange(frame) != m_scalerFullRange) {
        m_scaler = MakePictureScaler(m_width, m_height, format, AV_PIX_FMT_BGR24);
        if (!m_scaler) {
            return false;
        }
        m_scalerFormat = format;
        m_scalerColourSpace = frame.colorspace;
        m_scalerFullRange = IsFullRange(frame);
        HXSetScalerSourceColours(m_scaler.get(), sws_getCoefficients(frame.colorspace),
                                 m_scalerFullRange);
    }

    PicturePlanes source;
    for (int p = 0; p < 4; ++p) {
        source.data[p] = frame.data[p];
        source.linesize[p] = frame.linesize[p];
    }
    const auto rowBytes = static_cast<size_t>(m_width) * 3;
    if (!HasRoomForWholeGroups(m_width, stride)) {
        return ConvertThroughStaging(format, source, pixels, stride);
    }
    // Rows go bottom-up: start at the last row and step backwards.
    for (size_t row = 0; row < static_cast<size_t>(m_height); ++row) {
        std::memset(pixels.data() + row * stride + rowBytes, 0, stride - rowBytes);
    }
    PicturePlanes target;
    target.data[0] = pixels.data() + stride * static_cast<size_t>(m_height - 1);
    target.linesize[0] = -static_cast<int>(stride);
    return ScalePicture(*m_scaler, m_width, m_height, format, source, AV_PIX_FMT_BGR24, target);
}

bool HXFrameConverter::ConvertThroughStaging(AVPixelFormat format, const PicturePlanes& source,
                                             std::span<uint8_t> pixels, size_t stride) {
    if (!m_staging) {
        HXAvFramePtr staging(av_frame_alloc());
        if (!staging) {
            return false;
        }
        staging->format = AV_PIX_FMT_BGR24;
        staging->width = m_width;
        staging->height = m_height;
        // av_frame_get_buffer pads every row to the alignment, room for whole groups.
        if (av_frame_get_buffer(staging.get(), kStagingAlignment) < 0) {
            return false;
        }
        m_staging = std::move(staging);
    }
    PicturePlanes target;
    target.data[0] = m_staging->data[0];
    target.linesize[0] = m_staging->linesize[0];
    if (!ScalePicture(*m_scaler, m_width, m_height, format, source, AV_PIX_FMT_BGR24, target)) {
        return false;
    }
    const auto rowBytes = static_cast<size_t>(m_width) * 3;
    for (size_t row = 0; row < static_cast<size_t>(m_height); ++row) {
        uint8_t* into = pixels.data() + stride * (static_cast<size_t>(m_height) - 1 - row);
        std::memcpy(into, m_staging->data[0] + static_cast<ptrdiff_t>(row) * m_staging->linesize[0],
                    rowBytes);
        std::memset(into + rowBytes, 0, stride - rowBytes);
    }
    return true;
}

} // namespace hxmovie
