/*
 * Shrinks an uncompressed bitmap of 8, 24 or 32 bits to a small BGR picture. Each target pixel
 * averages a grid of 3 by 3 source samples, read through the palette when the source has 8 bits.
 * The result has its top row first, whichever way the source is stored.
 */
#include "HXStripPicture.h"

#include <algorithm>
#include <cstdlib>

#include "HXPackedBitmap.h"

bool ScaleStripPicture(const HXPackedBitmap& frame, int width, int height,
                       HXStripPicture& picture) {
    const uint16_t bits = frame.BitCount();
    const int32_t sourceWidth = frame.Width();
    const int32_t sourceHeight = std::abs(frame.Height());
    const MRPBITMAPINFOHEADER* header = frame.GetHeader();
    // Tested before the picture is touched, so a refused frame leaves it as it was.
    if ((bits != 8 && bits != 24 && bits != 32) || width <= 0 || height <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0 || header == nullptr || header->biCompression != MRP_BI_RGB ||
        frame.GetBits() == nullptr) {
        return false;
    }
    const bool bottomUp = header->biHeight > 0;
    const uint32_t stride = frame.GetRowStride();
    const uint8_t* bits8 = frame.GetBits();
    const MRPRGBQUAD* colours = frame.GetColours();
    const int bytes = bits / 8;
    picture.width = width;
    picture.height = height;
    picture.bgr.assign(static_cast<std::size_t>(width) * height * 3, 0);
    // A few samples per box are enough for a picture this small, and keep the cost the same
    // whatever the movie's size.
    constexpr int kSamples = 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum[3] = {0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy) {
                // Scaling 480 rows to 60, target row 1 samples rows 8, 10 and 13. The last sample
                // is 179 * 480 / 180 = 477, so the index stays below the source height.
                const int64_t row =
                    (int64_t{y} * kSamples + sy) * sourceHeight / (height * kSamples);
                // A positive biHeight means that the bottom row is stored first, so the row is
                // counted from the other end.
                const int64_t stored = bottomUp ? sourceHeight - 1 - row : row;
                const uint8_t* line = bits8 + static_cast<std::size_t>(stored) * stride;
                for (int sx = 0; sx < kSamples; ++sx) {
                    const int64_t column =
                        (int64_t{x} * kSamples + sx) * sourceWidth / (width * kSamples);
                    const uint8_t* pixel = line + static_cast<std::size_t>(column) * bytes;
                    if (bytes == 1) {
                        const MRPRGBQUAD& c = colours[*pixel];
                        sum[0] += c.rgbBlue;
                        sum[1] += c.rgbGreen;
                        sum[2] += c.rgbRed;
                    } else {
                        sum[0] += pixel[0];
                        sum[1] += pixel[1];
                        sum[2] += pixel[2];
                    }
                }
            }
            // Rows follow each other without padding: at width 80, pixel 2 of row 1 starts at byte
            // 246.
            uint8_t* out = picture.bgr.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            for (int c = 0; c < 3; ++c) {
                // Nine samples of at most 255 average to at most 255, so the cast loses nothing.
                out[c] = static_cast<uint8_t>(sum[c] / (kSamples * kSamples));
            }
        }
    }
    return true;
}
