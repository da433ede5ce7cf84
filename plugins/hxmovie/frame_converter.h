// Turns decoded pictures into the host's packed frames: 24-bit BGR through swscale with the
// rows flipped in the same pass, or 8-bit pictures with their colour table. Each thread that
// converts has a converter of its own, so a picture gives the same bytes wherever it is
// converted.
#pragma once

#include <cstdint>
#include <span>

#include "ffmpeg_owners.h"
#include "mrpmedia.h"
#include "picture_scaler.h"

namespace hxmovie {

class HXFrameConverter {
public:
    HXFrameConverter(int32_t width, int32_t height, bool palettized)
        : m_width(width), m_height(height), m_palettized(palettized) {}

    // `argb`: the picture's colour table (256 entries, 8-bit pictures only).
    bool Convert(const AVFrame& frame, const uint32_t* argb, std::span<uint8_t> pixels,
                 MRPRGBQUAD* colours);

private:
    bool ConvertPalettized(const AVFrame& frame, const uint32_t* argb, std::span<uint8_t> pixels,
                           MRPRGBQUAD* colours) const;
    // Converts into rows with room to spare and copies them into the host's rows.
    bool ConvertThroughStaging(AVPixelFormat format, const PicturePlanes& source,
                               std::span<uint8_t> pixels, size_t stride);

    int32_t m_width;
    int32_t m_height;
    bool m_palettized;
    HXSwsPtr m_scaler;
    AVPixelFormat m_scalerFormat = AV_PIX_FMT_NONE;
    AVColorSpace m_scalerColourSpace = AVCOL_SPC_UNSPECIFIED;
    bool m_scalerFullRange = false;
    HXAvFramePtr m_staging; // top-down BGR rows for widths the host's rows are too tight for
};

} // namespace hxmovie
