/*
 * Works out from a stream's display matrix whether its pictures must be mirrored or have rows and
 * columns swapped, and rewrites decoded pictures that way without changing their pixel format.
 * OrientationOf reads the matrix and reduces it to an HXOrientation, which the caller passes to
 * TurnPicture. That checks the format with CanTurnPlanes, obtains a target frame, then copies
 * plane by plane, with a PlaneWalk describing how to step through the stored bytes. The only
 * shared state is the on/off flag.
 */
#include "picture_orientation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace hxmovie {

namespace {

// Atomic, so it can be switched while other threads read it. Nothing in the turning code consults
// it: a caller has to ask TurnsUpright itself.
std::atomic<bool> g_turnUpright{true};

// Swapping rows and columns walks the stored plane down its columns: a square of this many
// pixels at a time keeps the rows it reads in the cache.
constexpr int kTile = 32;
constexpr int kAlignment = 64;

// Where the stored pixel of shown (x, y) lies: origin + x * stepX + y * stepY.
struct PlaneWalk {
    const uint8_t* origin;
    // Both steps are in bytes and turn negative when that direction runs backwards.
    ptrdiff_t stepX;
    ptrdiff_t stepY;
};

// Takes the shown size, which for a transposed picture is the stored size swapped. A backward
// direction starts at its last pixel and steps back: 4 shown pixels of 3 bytes, not transposed,
// move the origin by 9 and make stepX -3.
PlaneWalk WalkOf(const uint8_t* stored, ptrdiff_t storedStride, ptrdiff_t pixelBytes,
                 int shownWidth, int shownHeight, HXOrientation orientation) {
    PlaneWalk walk{stored, orientation.transposed ? storedStride : pixelBytes,
                   orientation.transposed ? pixelBytes : storedStride};
    if (orientation.backwardX) {
        walk.origin += walk.stepX * (shownWidth - 1);
        walk.stepX = -walk.stepX;
    }
    if (orientation.backwardY) {
        walk.origin += walk.stepY * (shownHeight - 1);
        walk.stepY = -walk.stepY;
    }
    return walk;
}

// The pixel size is a template argument so that each memcpy in the inner loop has a constant
// length, which compiles to a plain load and store and needs no alignment.
template <size_t Bytes>
void TurnPlaneOf(const PlaneWalk& walk, uint8_t* shown, ptrdiff_t shownStride, int width,
                 int height, bool transposed) {
    // Rows that run forwards are copied whole; an upside-down picture also comes this way, since
    // only stepY is negative then.
    if (!transposed && walk.stepX == static_cast<ptrdiff_t>(Bytes)) {
        for (int y = 0; y < height; ++y) {
            std::memcpy(shown + y * shownStride, walk.origin + y * walk.stepY,
                        static_cast<size_t>(width) * Bytes);
        }
        return;
    }
    // Mirrored rows are already read along memory, so one tile spans the full width. The minimum
    // of 1 keeps the loops advancing when the width is 0.
    const int tile = transposed ? kTile : std::max(width, 1);
    for (int top = 0; top < height; top += tile) {
        const int bottom = std::min(top + tile, height);
        for (int left = 0; left < width; left += tile) {
            const int right = std::min(left + tile, width);
            for (int y = top; y < bottom; ++y) {
                const uint8_t* from = walk.origin + y * walk.stepY + left * walk.stepX;
                uint8_t* to = shown + y * shownStride + static_cast<ptrdiff_t>(left) * Bytes;
                for (int x = left; x < right; ++x) {
                    std::memcpy(to, from, Bytes);
                    to += Bytes;
                    from += walk.stepX;
                }
            }
        }
    }
}

void TurnPlane(const PlaneWalk& walk, size_t pixelBytes, uint8_t* shown, ptrdiff_t shownStride,
               int width, int height, bool transposed) {
    switch (pixelBytes) {
    case 1:
        return TurnPlaneOf<1>(walk, shown, shownStride, width, height, transposed);
    case 2:
        return TurnPlaneOf<2>(walk, shown, shownStride, width, height, transposed);
    case 3:
        return TurnPlaneOf<3>(walk, shown, shownStride, width, height, transposed);
    case 4:
        return TurnPlaneOf<4>(walk, shown, shownStride, width, height, transposed);
    case 6:
        return TurnPlaneOf<6>(walk, shown, shownStride, width, height, transposed);
    // Relies on CanTurnPlanes having refused the other sizes; they would be copied as 8 bytes
    // here.
    default:
        return TurnPlaneOf<8>(walk, shown, shownStride, width, height, transposed);
    }
}

// Bytes from one pixel of a plane to the next, 0 when the plane holds no component.
size_t PlanePixelBytes(const AVPixFmtDescriptor& descriptor, int plane) {
    // Components sharing a plane move together: the second plane of NV12 has a step of 2, so each
    // U and V pair stays intact.
    for (int c = 0; c < descriptor.nb_components; ++c) {
        if (descriptor.comp[c].plane == plane) {
            return static_cast<size_t>(descriptor.comp[c].step);
        }
    }
    return 0;
}

bool IsPaletteTable(const AVPixFmtDescriptor& descriptor, int plane) {
    return plane == 1 && (descriptor.flags & AV_PIX_FMT_FLAG_PAL) != 0;
}

bool IsChromaPlane(const AVPixFmtDescriptor& descriptor, int plane) {
    return (plane == 1 || plane == 2) && (descriptor.flags & AV_PIX_FMT_FLAG_RGB) == 0;
}

// Reuses the frame in `into` only if nobody else holds a reference to its buffers, as filling it
// would change their picture. On failure `into` keeps its old frame.
bool MakeShownFrame(const AVFrame& from, int width, int height, HXAvFramePtr& into) {
    if (into && into->width == width && into->height == height && into->format == from.format &&
        av_frame_is_writable(into.get()) != 0) {
        return true;
    }
    HXAvFramePtr frame(av_frame_alloc());
    if (!frame) {
        return false;
    }
    frame->format = from.format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), kAlignment) < 0) {
        return false;
    }
    into = std::move(frame);
    return true;
}

} // namespace

void SetTurnUpright(bool turn) {
    g_turnUpright = turn;
}

bool TurnsUpright() {
    return g_turnUpright;
}

// Only the signs of the terms count, so scaling is ignored. For a = 0, b = 65536, c = -65536, d =
// 0 the tolerance is 1024, the second case applies, and backwardX is set: a quarter turn
// clockwise. A skewed or oblique matrix matches neither case and gives the default orientation.
HXOrientation OrientationOfMatrix(std::span<const int32_t, 9> matrix) {
    // A stored point (p, q) is shown at (a p + c q, b p + d q), then moved into view.
    const double a = matrix[0];
    const double b = matrix[1];
    const double c = matrix[3];
    const double d = matrix[4];
    const double largest = std::max({std::abs(a), std::abs(b), std::abs(c), std::abs(d)});
    // Rounding in the 16.16 numbers leaves a turn by a right angle a little off the axes.
    const auto none = [largest](double value) { return std::abs(value) < largest / 64; };
    HXOrientation orientation;
    if (largest == 0) {
        return orientation;
    }
    if (none(b) && none(c) && !none(a) && !none(d)) {
        orientation.backwardX = a < 0;
        orientation.backwardY = d < 0;
    } else if (none(a) && none(d) && !none(b) && !none(c)) {
        // Shown x comes from stored q, shown y from stored p.
        orientation.transposed = true;
        orientation.backwardX = c < 0;
        orientation.backwardY = b < 0;
    }
    return orientation;
}

HXOrientation OrientationOf(const AVStream& stream) {
    size_t size = 0;
    const uint8_t* side = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (side == nullptr || size < 9 * sizeof(int32_t)) {
        return HXOrientation{};
    }
    int32_t matrix[9];
    std::memcpy(matrix, side, sizeof matrix);
    return OrientationOfMatrix(matrix);
}

bool CanTurnPlanes(AVPixelFormat format, HXOrientation orientation) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (descriptor == nullptr ||
        (descriptor->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) != 0) {
        return false;
    }
    const bool subsampled = descriptor->log2_chroma_w != 0 || descriptor->log2_chroma_h != 0;
    if (subsampled && (descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) == 0) {
        return false; // pixels that share their chroma in one packed word (YUYV)
    }
    // Swapping the axes of 4:2:2 would leave chroma halved vertically, which the same format
    // cannot hold; mirroring it is fine.
    if (orientation.transposed && descriptor->log2_chroma_w != descriptor->log2_chroma_h) {
        return false;
    }
    for (int plane = 0; plane < av_pix_fmt_count_planes(format); ++plane) {
        // The accepted sizes must match the cases of TurnPlane.
        const size_t bytes = PlanePixelBytes(*descriptor, plane);
        if (!IsPaletteTable(*descriptor, plane) &&
            (bytes == 0 || bytes > 8 || bytes == 5 || bytes == 7)) {
            return false;
        }
    }
    return true;
}

// `from` must not be the frame held by `into`, which may be reused and overwritten during the
// copy.
bool TurnPicture(const AVFrame& from, HXOrientation orientation, HXAvFramePtr& into) {
    const auto format = static_cast<AVPixelFormat>(from.format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (descriptor == nullptr || !CanTurnPlanes(format, orientation) ||
        !MakeShownFrame(from, ShownWidth(from.width, from.height, orientation),
                        ShownHeight(from.width, from.height, orientation), into)) {
        return false;
    }
    for (int plane = 0; plane < av_pix_fmt_count_planes(format); ++plane) {
        if (IsPaletteTable(*descriptor, plane)) {
            std::memcpy(into->data[1], from.data[1], AVPALETTE_SIZE);
            continue;
        }
        const bool chroma = IsChromaPlane(*descriptor, plane);
        // Each plane is turned within its own size, as 4:2:0 chroma rounds it up.
        const int storedWidth =
            chroma ? AV_CEIL_RSHIFT(from.width, descriptor->log2_chroma_w) : from.width;
        const int storedHeight =
            chroma ? AV_CEIL_RSHIFT(from.height, descriptor->log2_chroma_h) : from.height;
        // For 1921x1081 in 4:2:0 the stored chroma is 961x541, so a transposed picture gets
        // 541x961.
        const int width = orientation.transposed ? storedHeight : storedWidth;
        const int height = orientation.transposed ? storedWidth : storedHeight;
        const size_t bytes = PlanePixelBytes(*descriptor, plane);
        const PlaneWalk walk = WalkOf(from.data[plane], from.linesize[plane],
                                      static_cast<ptrdiff_t>(bytes), width, height, orientation);
        TurnPlane(walk, bytes, into->data[plane], into->linesize[plane], width, height,
                  orientation.transposed);
    }
    // Carries over timestamps and colour properties, leaving size and format alone. If this fails,
    // `into` already holds the turned pixels.
    return av_frame_copy_props(into.get(), &from) >= 0;
}

} // namespace hxmovie
