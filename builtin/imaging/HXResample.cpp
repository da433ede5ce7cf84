/*
 * Scales a picture by splitting it into three byte planes, running each through libswscale as a
 * grey image, and merging the results into the destination, matched to its colour table when it is
 * 8-bit. Planes hold the top row first, in blue, green, red order, so the stored row direction
 * matters only where frames are read or written. The destination is first written after all
 * scaling has succeeded. Each thread keeps its own scaler context.
 */
#include "HXResample.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "HXEffectImage.h"
#include "HXEffectPalette.h"
#include "HXPackedBitmap.h"

namespace {

// Memory from av_mallocz must go back through av_free, not delete.
struct AvFree {
    void operator()(uint8_t* p) const noexcept { av_free(p); }
};

// One channel of a picture, top row first, with rows and the end padded for the scaler's
// wide loads and stores.
class Plane {
public:
    // Rounds the stride up to a multiple of 64: a width of 100 gives 128. The zeroed block has 64
    // spare bytes after the last row.
    bool Allocate(int width, int height) {
        m_stride = (static_cast<std::size_t>(width) + 63) & ~std::size_t{63};
        m_data.reset(
            static_cast<uint8_t*>(av_mallocz(m_stride * static_cast<std::size_t>(height) + 64)));
        return m_data != nullptr;
    }
    uint8_t* Row(int y) const { return m_data.get() + m_stride * static_cast<std::size_t>(y); }
    std::size_t Stride() const { return m_stride; }

private:
    std::unique_ptr<uint8_t, AvFree> m_data;
    std::size_t m_stride = 0;
};

// Bicubic rather than Lanczos: animation frames have flat colours and hard edges, where the
// longer filter's ringing shows as halos.
// The scaler's set-up (filter tables) is costly; a render resamples every frame to the same
// size, so each thread keeps its last context.
struct ScalerCache {
    SwsContext* context = nullptr;
    ~ScalerCache() { sws_freeContext(context); }
};

SwsContext* Scaler(int sw, int sh, int dw, int dh) {
    thread_local ScalerCache cache;
    // Hands back the held context when all parameters match; otherwise it frees that one and makes
    // another, so the old pointer must be overwritten at once, even with null. The cache owns the
    // result, and callers must not free it.
    cache.context = sws_getCachedContext(
        cache.context, sw, sh, AV_PIX_FMT_GRAY8, dw, dh, AV_PIX_FMT_GRAY8,
        SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    return cache.context;
}

// A negative height marks a top-down frame; its magnitude is the row count.
int PictureHeight(const HXPackedBitmap& frame) {
    const int32_t h = frame.GetHeader()->biHeight;
    return h < 0 ? -h : h;
}

// Storage row of picture row y (0 is the top).
uint8_t* StoredRow(const HXPackedBitmap& frame, int y) {
    const int height = PictureHeight(frame);
    // In a bottom-up frame of 10 rows, picture row 0 is stored row 9; a top-down frame keeps the
    // order.
    const int row = frame.GetHeader()->biHeight > 0 ? height - 1 - y : y;
    return frame.GetBits() + std::size_t{frame.GetRowStride()} * static_cast<std::size_t>(row);
}

void Split(const HXPackedBitmap& frame, std::array<Plane, 3>& planes) {
    const int width = frame.GetHeader()->biWidth;
    const int height = PictureHeight(frame);
    // Zeroed for all 256 indices, so a pixel beyond a short colour table becomes black instead of
    // reading past that table.
    std::array<uint8_t, 256 * 3> lookup{};
    if (frame.BitCount() == 8) {
        const uint32_t count = std::min<uint32_t>(frame.GetColourCount(), 256);
        const MRPRGBQUAD* table = frame.GetColours();
        for (uint32_t i = 0; i < count; ++i) {
            lookup[i * 3] = table[i].rgbBlue;
            lookup[i * 3 + 1] = table[i].rgbGreen;
            lookup[i * 3 + 2] = table[i].rgbRed;
        }
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = StoredRow(frame, y);
        uint8_t* b = planes[0].Row(y);
        uint8_t* g = planes[1].Row(y);
        uint8_t* r = planes[2].Row(y);
        if (frame.BitCount() == 8) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* colour = lookup.data() + in[x] * 3;
                b[x] = colour[0];
                g[x] = colour[1];
                r[x] = colour[2];
            }
        } else {
            for (int x = 0; x < width; ++x) {
                b[x] = in[x * 3];
                g[x] = in[x * 3 + 1];
                r[x] = in[x * 3 + 2];
            }
        }
    }
}

void Merge(const std::array<Plane, 3>& planes, HXPackedBitmap& frame) {
    const int width = frame.GetHeader()->biWidth;
    const int height = PictureHeight(frame);
    if (frame.BitCount() == 24) {
        for (int y = 0; y < height; ++y) {
            uint8_t* out = StoredRow(frame, y);
            const uint8_t* b = planes[0].Row(y);
            const uint8_t* g = planes[1].Row(y);
            const uint8_t* r = planes[2].Row(y);
            for (int x = 0; x < width; ++x) {
                out[x * 3] = b[x];
                out[x * 3 + 1] = g[x];
                out[x * 3 + 2] = r[x];
            }
        }
        return;
    }
    // Built from the destination's table as it stands now, so any change to that table has to come
    // before Merge.
    HXEffectPalette palette(std::span<const MRPRGBQUAD>(
        frame.GetColours(), std::min<uint32_t>(frame.GetColourCount(), 256)));
    for (int y = 0; y < height; ++y) {
        uint8_t* out = StoredRow(frame, y);
        for (int x = 0; x < width; ++x) {
            out[x] = palette.Nearest(planes[0].Row(y)[x], planes[1].Row(y)[x], planes[2].Row(y)[x]);
        }
    }
}

} // namespace

bool HXResample(const HXPackedBitmap& source, HXPackedBitmap& destination) {
    if (!HXEffectSupports(source) || !HXEffectSupports(destination)) {
        return false;
    }
    const int sw = source.GetHeader()->biWidth;
    const int sh = PictureHeight(source);
    const int dw = destination.GetHeader()->biWidth;
    const int dh = PictureHeight(destination);
    SwsContext* scaler = Scaler(sw, sh, dw, dh);
    std::array<Plane, 3> in;
    std::array<Plane, 3> out;
    if (scaler == nullptr) {
        return false;
    }
    for (std::size_t c = 0; c < 3; ++c) {
        if (!in[c].Allocate(sw, sh) || !out[c].Allocate(dw, dh)) {
            return false;
        }
    }
    Split(source, in);
    for (std::size_t c = 0; c < 3; ++c) {
        // libswscale takes four plane slots; a grey image uses just the first.
        const uint8_t* const inData[4] = {in[c].Row(0), nullptr, nullptr, nullptr};
        const int inStride[4] = {static_cast<int>(in[c].Stride()), 0, 0, 0};
        uint8_t* const outData[4] = {out[c].Row(0), nullptr, nullptr, nullptr};
        const int outStride[4] = {static_cast<int>(out[c].Stride()), 0, 0, 0};
        // Each call passes the whole picture as one slice, so one context can serve the three
        // channels in turn. An output row count other than dh is a failure.
        if (sws_scale(scaler, inData, inStride, 0, sh, outData, outStride) != dh) {
            return false;
        }
    }
    // Placed after Split has read the source's colours and before Merge matches against the table.
    // With 16 source entries and 256 in the destination, 16 are copied and the other 240 stay as
    // they were.
    if (source.BitCount() == 8 && destination.BitCount() == 8) {
        const uint32_t entries = std::min(source.GetColourCount(), destination.GetColourCount());
        std::memmove(destination.GetColours(), source.GetColours(), entries * sizeof(MRPRGBQUAD));
    }
    Merge(out, destination);
    return true;
}
