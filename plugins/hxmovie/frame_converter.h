// Turns decoded pictures into the host's packed frames: 24-bit BGR through swscale with the
// rows flipped in the same pass, or 8-bit pictures with their colour table, each turned
// upright first when the stream says it is shown turned. Each thread that converts has a
// converter of its own, so a picture gives the same bytes wherever it is converted.
#pragma once

#include <cstdint>
#include <span>

#include "ffmpeg_owners.h"
#include "mrpmedia.h"
#include "picture_orientation.h"
#include "picture_scaler.h"

namespace hxmovie {

class HXFrameConverter {
public:
    // `width` and `height`: the pictures as decoded, before they are turned.
    HXFrameConverter(int32_t width, int32_t height, bool palettized, HXOrientation orientation = {})
        : m_width(width), m_height(height), m_palettized(palettized), m_orientation(orientation) {}

    // The frames it writes.
    int32_t ShownWidth() const { return hxmovie::ShownWidth(m_width, m_height, m_orientation); }
    int32_t ShownHeight() const { return hxmovie::ShownHeight(m_width, m_height, m_orientation); }

    // `argb`: the picture's colour table (256 entries, 8-bit pictures only).
    bool Convert(const AVFrame& frame, const uint32_t* argb, std::span<uint8_t> pixels,
                 MRPRGBQUAD* colours);

private:
    bool ConvertPalettized(const AVFrame& frame, const uint32_t* argb, std::span<uint8_t> pixels,
                           MRPRGBQUAD* colours) const;
    // A scaler for pictures of this size and the frame's format and colours.
    bool PrepareScaler(const AVFrame& frame);
    // Converts into top-down BGR rows with room to spare (m_staging).
    bool ConvertToStaging(const AVFrame& frame);
    // The host's bottom-up rows from top-down BGR ones.
    void CopyToHost(const AVFrame& bgr, std::span<uint8_t> pixels) const;

    int32_t m_width;
    int32_t m_height;
    bool m_palettized;
    HXOrientation m_orientation;
    HXSwsPtr m_scaler;
    int32_t m_scalerWidth = 0;
    int32_t m_scalerHeight = 0;
    AVPixelFormat m_scalerFormat = AV_PIX_FMT_NONE;
    AVColorSpace m_scalerColourSpace = AVCOL_SPC_UNSPECIFIED;
    bool m_scalerFullRange = false;
    HXAvFramePtr m_staging; // top-down BGR rows for widths the host's rows are too tight for
    HXAvFramePtr m_turned;  // the picture turned upright
};

} // namespace hxmovie
