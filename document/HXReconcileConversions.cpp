/*
 * Builds the conversion sources that bring one side of a reconciliation to a wanted depth,
 * palette, size or sound format, and reads and compares the descriptions behind those choices. The
 * picture conversions take a filter from the registry, set it up and pass it to AddProcess, which
 * wraps it in a source over the given side. Sound uses a source type of its own. A source is
 * handed to the manager only after its checks have passed, so a conversion that returns -1 has
 * added nothing.
 */
#include "HXReconcileConversions.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "HXDocumentDialogs.h"
#include "HXFilterRegistry.h"
#include "HXFormatConversionVideoSource.h"
#include "HXProcessVideoSource.h"
#include "HXReconcile.h"
#include "HXServices.h"
#include "HXStreamInfo.h"
#include "HXVideoSourceManager.h"

namespace HXReconcile {

namespace {

// Takes over the filter whatever the result: on failure it is destroyed with the unfinished
// source, so a caller cannot try again with the same one.
int AddProcess(HXVideoSourceManager& manager, int side, std::unique_ptr<HXEditFilter> filter,
               bool internal) {
    auto process = std::make_unique<HXProcessVideoSource>(&manager, manager.NextId(), side);
    process->SetInternal(internal);
    if (!process->SetFilter(std::move(filter)) || !process->IsValid()) {
        return -1;
    }
    return manager.AddSource(std::move(process));
}

} // namespace

int ToTrueColour(HXVideoSourceManager& manager, const HXReconcileContext& context, int side) {
    std::unique_ptr<HXEditFilter> filter = context.services.registry.CreateTo24BitFilter();
    return filter ? AddProcess(manager, side, std::move(filter), false) : -1;
}

// Only a cancelled dialog writes outcome. A missing filter or a refused palette also returns -1
// but leaves outcome as the caller set it, which is how the caller tells the cases apart.
int To256Colours(HXVideoSourceManager& manager, const HXReconcileContext& context, int side,
                 const MRPRGBQUAD* colours, uint32_t count, HXOutcome& outcome) {
    std::unique_ptr<HXEditFilter> filter = context.services.registry.CreateTo8BitFilter();
    if (!filter) {
        return -1;
    }
    if (colours != nullptr && count > 0) {
        // An 8-bit pixel can index at most 256 colours, so a count of 300 is passed on as 256.
        if (!filter->SetPalette(colours, static_cast<int32_t>(std::min<uint32_t>(count, 256)))) {
            return -1;
        }
    } else if (!context.dialogs.SetUpColourReduction(*filter)) {
        outcome = HXOutcome::Cancelled;
        return -1;
    }
    return AddProcess(manager, side, std::move(filter), true);
}

int Resize(HXVideoSourceManager& manager, const HXReconcileContext& context, int side,
           int32_t width, int32_t height) {
    std::unique_ptr<HXEditFilter> filter = context.services.registry.CreateResizeFilter();
    if (!filter || !filter->SetSize(width, height)) {
        return -1;
    }
    return AddProcess(manager, side, std::move(filter), true);
}

int ConvertSound(HXVideoSourceManager& manager, int side, int stream, const MRPSTREAMINFO* target) {
    // Both are checked first because the source is constructed from them.
    if (target == nullptr || manager.GetSource(side) == nullptr) {
        return -1;
    }
    auto conversion = std::make_unique<HXFormatConversionVideoSource>(&manager, manager.NextId(),
                                                                      side, stream, target);
    if (!conversion->CanConvert()) {
        return -1;
    }
    return manager.AddSource(std::move(conversion));
}

std::string SoundFormatName(const MRPSTREAMINFO* info) {
    const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(info);
    if (format == nullptr) {
        return {};
    }
    std::string name = "PCM ";
    // These three rates are written in KHz with three decimals and any other in whole Hz: 22050
    // gives "22.050KHz", 48000 gives "48000Hz".
    switch (format->nSamplesPerSec) {
    case 11025:
        name += "11.025KHz, ";
        break;
    case 22050:
        name += "22.050KHz, ";
        break;
    case 44100:
        name += "44.100KHz, ";
        break;
    default:
        name += std::to_string(format->nSamplesPerSec) + "Hz, ";
        break;
    }
    name += std::to_string(format->wBitsPerSample) + " bit ";
    name += format->nChannels == 1 ? "Mono" : "Stereo";
    return name;
}

uint32_t PaletteEntries(const MRPSTREAMINFO* info) {
    const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info);
    if (header == nullptr) {
        return 0;
    }
    // The header's count is limited by StreamInfoColourCount, so a header saying 0 with a colour
    // count of 16 yields 16, not 256.
    const uint32_t entries = header->biClrUsed == 0 ? 256u : header->biClrUsed;
    return std::min(entries, StreamInfoColourCount(info));
}

// Compares the tables entry by entry in order, so the same colours in another order count as
// different. A description without an image header matches nothing.
bool SamePalette(const MRPSTREAMINFO* a, const MRPSTREAMINFO* b) {
    const MRPBITMAPINFOHEADER* ha = StreamInfoImageHeader(a);
    const MRPBITMAPINFOHEADER* hb = StreamInfoImageHeader(b);
    if (ha == nullptr || hb == nullptr) {
        return false;
    }
    const uint32_t ca = ha->biClrUsed == 0 ? 256u : ha->biClrUsed;
    const uint32_t cb = hb->biClrUsed == 0 ? 256u : hb->biClrUsed;
    // The declared counts must agree before the limited ones are looked at: 0 and 256 agree, while
    // 0 and 16 differ even if both descriptions hold 16 entries.
    if (ca != cb) {
        return false;
    }
    const uint32_t na = PaletteEntries(a);
    const uint32_t nb = PaletteEntries(b);
    if (na != nb) {
        return false;
    }
    // Two empty tables are equal, and the comparison of their bytes is skipped.
    return na == 0 ||
           std::memcmp(StreamInfoColours(a), StreamInfoColours(b), na * sizeof(MRPRGBQUAD)) == 0;
}

} // namespace HXReconcile
