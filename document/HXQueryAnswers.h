// The written form of the answers to the document's queries: the keys and choice names that
// the command line's --answer KEY=CHOICE and a project's kept answers share, so an answer
// given on the command line and one kept in a project mean the same.
#pragma once

#include <optional>
#include <string_view>

#include "HXDocumentDialogs.h"

namespace HXQueryKey {
inline constexpr char kDepth[] = "depth";
inline constexpr char kPalette[] = "palette";
inline constexpr char kSize[] = "size";
inline constexpr char kAudio[] = "audio";
inline constexpr char kRate[] = "rate";
inline constexpr char kDrop[] = "drop";
} // namespace HXQueryKey

// "existing", "new" or "both"; empty for Cancel, which is never written.
std::string_view QueryChoiceName(HXQueryChoice choice);
// The choice a name stands for; Cancel for any other text.
HXQueryChoice QueryChoiceNamed(std::string_view name);

// A frame-rate answer in its written form: rate "existing" converts the file to the movie's
// rate (anything else keeps the file's); drop "yes" or "no" sets the box, and without one the
// box keeps its preset state (checked).
HXFrameRateChoice FrameRateChoiceNamed(std::string_view rate, std::optional<std::string_view> drop);
// The written rate and drop of a frame-rate answer.
std::string_view FrameRateName(const HXFrameRateChoice& choice);
std::string_view DropName(const HXFrameRateChoice& choice);
