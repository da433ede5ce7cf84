// Pictures turned upright as a stream's display matrix says. Phones store a portrait movie
// sideways with a matrix of a quarter turn, and players show it turned; so does the import,
// unless the import's named option `autorotate` is 0.
#pragma once

#include <cstdint>
#include <span>

#include "ffmpeg_owners.h"

namespace hxmovie {

// One of the eight ways a picture can lie: rows and columns swapped or not, and each axis of
// the shown picture running forwards or backwards over the stored one.
struct HXOrientation {
    bool transposed = false; // a shown row is a stored column
    bool backwardX = false;  // shown x runs from the stored far end
    bool backwardY = false;  // shown y runs from the stored far end

    bool IsUpright() const { return !transposed && !backwardX && !backwardY; }
    bool operator==(const HXOrientation&) const = default;
};

// Whether movies opened from now on are shown as their display matrix says (the default) or
// as stored.
void SetTurnUpright(bool turn);
bool TurnsUpright();

// The lie a display matrix (libavutil's nine numbers) describes; as stored when the matrix
// turns by no multiple of a right angle.
HXOrientation OrientationOfMatrix(std::span<const int32_t, 9> matrix);
// From the stream's display matrix; as stored without one.
HXOrientation OrientationOf(const AVStream& stream);

inline int32_t ShownWidth(int32_t width, int32_t height, HXOrientation orientation) {
    return orientation.transposed ? height : width;
}
inline int32_t ShownHeight(int32_t width, int32_t height, HXOrientation orientation) {
    return orientation.transposed ? width : height;
}

// True when every plane of pictures of the format can be turned on its own: whole bytes per
// pixel, chroma in planes of its own, and, for swapped rows and columns, chroma halved alike
// in both directions (4:2:0, 4:4:4; not 4:2:2).
bool CanTurnPlanes(AVPixelFormat format, HXOrientation orientation);

// Writes `from` turned into `into` in the same format, making `into` anew when its size or
// format differs; the colour description and stamps come along. False when the format cannot
// be turned plane by plane or memory runs out.
bool TurnPicture(const AVFrame& from, HXOrientation orientation, HXAvFramePtr& into);

} // namespace hxmovie
