// Control and command ids of the transport bar and the movie view; they are also the controls'
// object names.
#pragma once

#include <cstdint>

namespace HXPlayerId {
// Transport bar controls.
inline constexpr int kLoop = 1000;
inline constexpr int kSegment = 1001;
inline constexpr int kStart = 1003;
inline constexpr int kFineSlider = 1004;
inline constexpr int kPlayBackwards = 1005;
inline constexpr int kPlay = 1006;
inline constexpr int kRewind = 1007;
inline constexpr int kStop = 1008;
inline constexpr int kFastForward = 1009;
inline constexpr int kEnd = 1010;
inline constexpr int kCoarseSlider = 1011;
inline constexpr int kFrameEdit = 1013;
inline constexpr int kFrameSpin = 1014;
inline constexpr int kSelectionStartEdit = 1015;
inline constexpr int kSelectionEndEdit = 1016;
inline constexpr int kSelectionStartSpin = 1017;
inline constexpr int kSelectionEndSpin = 1019;
inline constexpr int kFrameLabel = 1020;
inline constexpr int kMarkStart = 1055;
inline constexpr int kMarkEnd = 1056;
inline constexpr int kVideo = 1057;
inline constexpr int kAudio = 1058;
inline constexpr int kBar = 131;

// Keyboard commands of the bar and the view.
inline constexpr int kPageDown = 1124;
inline constexpr int kPageUp = 1125;
inline constexpr int kPlayOrStop = 32800;
inline constexpr int kPlayBackwardsOrStop = 32801;
inline constexpr int kNextFrame = 32802;
inline constexpr int kPreviousFrame = 32803;
// J, K and L: shuttle backwards, stop, shuttle forwards.
inline constexpr int kShuttleBackwards = 32860;
inline constexpr int kShuttleStop = 32861;
inline constexpr int kShuttleForwards = 32862;

// Zoom commands of the view.
inline constexpr int kZoomStretch = 32774;
inline constexpr int kZoomHalf = 32775;
inline constexpr int kZoomOriginal = 32776;
inline constexpr int kZoomDouble = 32777;
// View settings of a movie window.
inline constexpr int kViewTimeCode = 32865;
inline constexpr int kViewStrip = 32866; // the strip of pictures and sound

// Named controls beside the frame edit.
inline constexpr char kTimeCodeLabel[] = "timeCode";
} // namespace HXPlayerId
