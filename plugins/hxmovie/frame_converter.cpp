#include "frame_converter.h"

#include <cstring>

#include "mrprowstride.h"
#include "packed_frame.h"
#include "picture_scaler.h"

namespace hxmovie {

namespace {
// swscale's YUV-to-RGB converters write a row in groups of pixels. A row with no room for
// its last group of 16 either loses the pixels after its last whole group of 8 (853 wide:
// the last 5) or gets 8 pixels written past its end (1080 or 360 wide: into the next row,
// or past the frame's memory for the row stored last).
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

PicturePlanes PlanesOf(const AVFrame& frame) {
    PicturePlanes planes;
    for (int p = 0; p < 4; ++p) {
        planes.data[p] = frame.data[p];
        planes.linesize[p] = frame.linesize[p];
    }
    return planes;
}
} // namespace

bool HXFrameConverter::ConvertPalettized(const AVFrame& frame, const uint32_t* argb,
                                         std::span<uint8_t> pixels, MRPRGBQUAD* colours) const {
    if (frame.format != AV_PIX_FMT_PAL8 || colours == nullptr || argb == nullptr) {
        return false;
    }
    const size_t stride = MRPRowStride(frame.width, 8);
    for (int row = 0; row < frame.height; ++row) {
        uint8_t* target = pixels.data() + stride * static_cast<size_t>(frame.height - 1 - row);
        std::memcpy(target, frame.data[0] + static_cast<ptrdiff_t>(row) * frame.linesize[0],
                    static_cast<size_t>(frame.width));
        std::memset(target + frame.width, 0, stride - static_cast<size_t>(frame.width));
    }
    for (uint32_t i = 0; i < kPaletteEntries; ++i) {
        colours[i].rgbBlue = static_cast<uint8_t>(argb[i]);
        colours[i].rgbGreen = static_cast<uint8_t>(argb[i] >> 8);
        colours[i].rgbRed = static_cast<uint8_t>(argb[i] >> 16);
        colours[i].rgbReserved = 0;
    }
    return true;
}

bool HXFrameConverter::PrepareScaler(const AVFrame& frame) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    // A converter is made once per picture format (the cached-context call of swscale would
    // rebuild it for every full-range frame).
    if (m_scaler && format == m_scalerFormat && frame.colorspace == m_scalerColourSpace &&
        IsFullRange(frame) == m_scalerFullRange && frame.width == m_scalerWidth &&
        frame.height == m_scalerHeight) {
        return true;
    }
    m_scaler = MakePictureScaler(frame.width, frame.height, format, AV_PIX_FMT_BGR24);
    if (!m_scaler) {
        return false;
    }
    m_scalerFormat = format;
    m_scalerColourSpace = frame.colorspace;
    m_scalerFullRange = IsFullRange(frame);
    m_scalerWidth = frame.width;
    m_scalerHeight = frame.height;
    HXSetScalerSourceColours(m_scaler.get(), sws_getCoefficients(frame.colorspace),
                             m_scalerFullRange);
    return true;
}

bool HXFrameConverter::ConvertToStaging(const AVFrame& frame) {
    if (!m_staging || m_staging->width != frame.width || m_staging->height != frame.height) {
        HXAvFramePtr staging(av_frame_alloc());
        if (!staging) {
            return false;
        }
        staging->format = AV_PIX_FMT_BGR24;
        staging->width = frame.width;
        staging->height = frame.height;
        // av_frame_get_buffer pads every row to the alignment, room for whole groups.
        if (av_frame_get_buffer(staging.get(), kStagingAlignment) < 0) {
            return false;
        }
        m_staging = std::move(staging);
    }
    return PrepareScaler(frame) &&
           ScalePicture(*m_scaler, frame.width, frame.height,
                        static_cast<AVPixelFormat>(frame.format), PlanesOf(frame), AV_PIX_FMT_BGR24,
                        PlanesOf(*m_staging));
}

void HXFrameConverter::CopyToHost(const AVFrame& bgr, std::span<uint8_t> pixels) const {
    const size_t stride = MRPRowStride(bgr.width, 24);
    const auto rowBytes = static_cast<size_t>(bgr.width) * 3;
    for (size_t row = 0; row < static_cast<size_t>(bgr.height); ++row) {
        uint8_t* into = pixels.data() + stride * (static_cast<size_t>(bgr.height) - 1 - row);
        std::memcpy(into, bgr.data[0] + static_cast<ptrdiff_t>(row) * bgr.linesize[0], rowBytes);
        std::memset(into + rowBytes, 0, stride - rowBytes);
    }
}

bool HXFrameConverter::Convert(const AVFrame& frame, const uint32_t* argb,
                               std::span<uint8_t> pixels, MRPRGBQUAD* colours) {
    if (frame.width != m_width || frame.height != m_height) {
        return false;
    }
    const int32_t width = ShownWidth();
    const int32_t height = ShownHeight();
    const size_t stride = MRPRowStride(width, m_palettized ? 8 : 24);
    if (pixels.size() < stride * static_cast<size_t>(height)) {
        return false;
    }
    const auto format = static_cast<AVPixelFormat>(frame.format);
    const AVFrame* shown = &frame;
    if (!m_orientation.IsUpright()) {
        if (!CanTurnPlanes(format, m_orientation)) {
            // Chroma halved one way only (4:2:2) cannot be turned by a quarter as it is: the
            // picture is turned once it is BGR.
            if (m_palettized || !ConvertToStaging(frame) ||
                !TurnPicture(*m_staging, m_orientation, m_turned)) {
                return false;
            }
            CopyToHost(*m_turned, pixels);
            return true;
        }
        // The planes are turned in the decoder's format, fewer bytes than BGR and the same
        // conversion after it as for a picture stored upright.
        if (!TurnPicture(frame, m_orientation, m_turned)) {
            return false;
        }
        shown = m_turned.get();
    }
    if (m_palettized) {
        return ConvertPalettized(*shown, argb, pixels, colours);
    }
    if (!HasRoomForWholeGroups(width, stride)) {
        if (!ConvertToStaging(*shown)) {
            return false;
        }
        CopyToHost(*m_staging, pixels);
        return true;
    }
    if (!PrepareScaler(*shown)) {
        return false;
    }
    // Rows go bottom-up: start at the last row and step backwards.
    const auto rowBytes = static_cast<size_t>(width) * 3;
    for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
        std::memset(pixels.data() + row * stride + rowBytes, 0, stride - rowBytes);
    }
    PicturePlanes target;
    target.data[0] = pixels.data() + stride * static_cast<size_t>(height - 1);
    target.linesize[0] = -static_cast<int>(stride);
    return ScalePicture(*m_scaler, width, height, format, PlanesOf(*shown), AV_PIX_FMT_BGR24,
                        target);
}

} // namespace hxmovie
