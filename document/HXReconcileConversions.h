// The conversion sources that reconciling two movies adds: each is appended to the manager
// and its index replaces the index of the side it converts.
#pragma once

#include <cstdint>
#include <string>

#include "HXOutcome.h"
#include "mrpmedia.h"

class HXVideoSourceManager;
struct HXReconcileContext;

namespace HXReconcile {

// Each returns the new source's index, or -1. Cancelling the options dialog of the reduction
// to 256 colours sets outcome to cancelled.
int ToTrueColour(HXVideoSourceManager& manager, const HXReconcileContext& context, int side);
// colours null: the reduction shows its options dialog instead.
int To256Colours(HXVideoSourceManager& manager, const HXReconcileContext& context, int side,
                 const MRPRGBQUAD* colours, uint32_t count, HXOutcome& outcome);
int Resize(HXVideoSourceManager& manager, const HXReconcileContext& context, int side,
           int32_t width, int32_t height);
// The side's stream `stream` delivered in `target`'s format; the result has stream 0 only.
int ConvertSound(HXVideoSourceManager& manager, int side, int stream, const MRPSTREAMINFO* target);

// "PCM 22.050KHz, 16 bit Mono" and the like.
std::string SoundFormatName(const MRPSTREAMINFO* info);
// The number of entries of an 8-bit description's colour table (0 in the header means 256).
uint32_t PaletteEntries(const MRPSTREAMINFO* info);
bool SamePalette(const MRPSTREAMINFO* a, const MRPSTREAMINFO* b);

} // namespace HXReconcile
