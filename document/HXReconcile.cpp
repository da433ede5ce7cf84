#include "HXReconcile.h"

#include <cstring>

#include "HXApplyFilter.h"
#include "HXDocumentDialogs.h"
#include "HXDocumentStrings.h"
#include "HXReconcileConversions.h"
#include "HXServices.h"
#include "HXStreamInfo.h"
#include "HXVideoSourceManager.h"

namespace {

int64_t DurationOf(const HXVideoSourceManager& manager, int index) {
    const MRPMOVIEINFO* movie = manager.GetMovieInfo(index);
    if (movie == nullptr || movie->frameDuration == MRP_NO_FRAME_RATE) {
        return -1;
    }
    return movie->frameDuration;
}

std::string SizeText(const MRPBITMAPINFOHEADER& header) {
    return "(" + std::to_string(header.biWidth) + " x " + std::to_string(header.biHeight) + ")";
}

bool AskYesNo(const HXReconcileContext& context, std::string_view text) {
    return context.services.ui.MessageBox(text, HXButtons::YesNo, HXMessageIcon::Question) ==
           HXAnswer::Yes;
}

HXOutcome Result(bool done) {
    return done ? HXOutcome::Done : HXOutcome::Failed;
}

// Replaces side with the source a conversion made; false when it made none.
bool Replace(int& side, int made) {
    if (made < 0) {
        return false;
    }
    side = made;
    return true;
}

// Both sides of a video reconciliation and their current descriptions.
struct VideoSides {
    HXVideoSourceManager& manager;
    const HXReconcileContext& context;
    int& newIndex;
    int& newStream;
    int& existingIndex;
    int& existingStream;
    bool exportForm;
    // Copies: the descriptions belong to sources that conversions do not change, but the
    // wanted format of the export form belongs to the caller.
    HXStreamInfoPtr existing;
    HXStreamInfoPtr added;
    // A depth conversion already gave both sides one colour table or none.
    bool depthChanged = false;

    // Takes the descriptions again after a conversion replaced a side.
    bool Refresh() {
        existing = ::CopyStreamInfo(manager.GetStreamInfo(existingIndex, existingStream));
        if (!exportForm) {
            added = ::CopyStreamInfo(manager.GetStreamInfo(newIndex, newStream));
        }
        return existing && added && StreamInfoImageHeader(existing.get()) != nullptr &&
               StreamInfoImageHeader(added.get()) != nullptr;
    }
    const MRPBITMAPINFOHEADER& ExistingHeader() const {
        return *StreamInfoImageHeader(existing.get());
    }
    const MRPBITMAPINFOHEADER& AddedHeader() const { return *StreamInfoImageHeader(added.get()); }

    bool ToTrueColour(int& side) {
        return Replace(side, HXReconcile::ToTrueColour(manager, context, side));
    }
    // colours null: the reduction asks for its palette.
    bool To256Colours(int& side, const MRPSTREAMINFO* colours, HXOutcome& outcome) {
        return Replace(side,
                       HXReconcile::To256Colours(
                           manager, context, side,
                           colours != nullptr ? StreamInfoColours(colours) : nullptr,
                           colours != nullptr ? HXReconcile::PaletteEntries(colours) : 0, outcome));
    }
};

// Depth: the export form converts the existing side to the wanted depth after a yes/no
// question; an insert asks which side's depth to keep.
HXOutcome ReconcileDepth(VideoSides& sides) {
    const int eBits = sides.ExistingHeader().biBitCount;
    const int nBits = sides.AddedHeader().biBitCount;
    if (eBits == nBits) {
        return HXOutcome::Done;
    }
    sides.depthChanged = true;
    HXOutcome outcome = HXOutcome::Failed;
    bool done = false;
    if (sides.exportForm) {
        const bool toEight = nBits == 8;
        if (!AskYesNo(sides.context, toEight ? HXDocumentText::kConvertTo256
                                             : HXDocumentText::kConvertToTrueColour)) {
            return HXOutcome::Cancelled;
        }
        done = toEight ? sides.To256Colours(sides.existingIndex, nullptr, outcome)
                       : sides.ToTrueColour(sides.existingIndex);
    } else {
        const HXQueryChoice choice =
            sides.context.dialogs.AskColourDepth(ColourDepthName(eBits), ColourDepthName(nBits));
        if (choice == HXQueryChoice::Cancel) {
            return HXOutcome::Cancelled;
        }
        if (choice == HXQueryChoice::Existing) {
            done = eBits == 8 ? sides.To256Colours(sides.newIndex, sides.existing.get(), outcome)
                              : sides.ToTrueColour(sides.newIndex);
        } else {
            done = eBits == 24 ? sides.To256Colours(sides.existingIndex, sides.added.get(), outcome)
                               : sides.ToTrueColour(sides.existingIndex);
        }
    }
    if (!done) {
        return outcome;
    }
    return Result(sides.Refresh());
}

// Palette: two 256-colour movies with different tables go through true colour to one side's
// table, or both stay in true colour.
HXOutcome ReconcilePalette(VideoSides& sides) {
    if (sides.exportForm || sides.depthChanged || sides.ExistingHeader().biBitCount != 8 ||
        sides.AddedHeader().biBitCount != 8 ||
        HXReconcile::SamePalette(sides.existing.get(), sides.added.get())) {
        return HXOutcome::Done;
    }
    const HXQueryChoice choice = sides.context.dialogs.AskPalette();
    if (choice == HXQueryChoice::Cancel) {
        return HXOutcome::Cancelled;
    }
    HXOutcome outcome = HXOutcome::Failed;
    auto toPalette = [&](int& side, const MRPSTREAMINFO* palette) {
        HXStreamInfoPtr colours = ::CopyStreamInfo(palette);
        return sides.ToTrueColour(side) && sides.To256Colours(side, colours.get(), outcome);
    };
    bool done = false;
    if (choice == HXQueryChoice::Existing) {
        done = toPalette(sides.newIndex, sides.existing.get());
    } else if (choice == HXQueryChoice::New) {
        done = toPalette(sides.existingIndex, sides.added.get());
    } else {
        done = sides.ToTrueColour(sides.newIndex) && sides.ToTrueColour(sides.existingIndex);
    }
    if (!done) {
        return outcome;
    }
    return Result(sides.Refresh());
}

// Size: the side that gives way is resized to the other's size.
HXOutcome ReconcileSize(VideoSides& sides) {
    const MRPBITMAPINFOHEADER& e = sides.ExistingHeader();
    const MRPBITMAPINFOHEADER& n = sides.AddedHeader();
    if (e.biWidth == n.biWidth && e.biHeight == n.biHeight) {
        return HXOutcome::Done;
    }
    auto resize = [&](int& side, int32_t width, int32_t height) {
        return Result(
            Replace(side, HXReconcile::Resize(sides.manager, sides.context, side, width, height)));
    };
    if (sides.exportForm) {
        std::string question = HXDocumentText::kResizeTo;
        question.replace(question.find("%d"), 2, std::to_string(n.biWidth));
        question.replace(question.find("%d"), 2, std::to_string(n.biHeight));
        if (!AskYesNo(sides.context, question)) {
            return HXOutcome::Cancelled;
        }
        return resize(sides.existingIndex, n.biWidth, n.biHeight);
    }
    int resample = e.biBitCount == 8 ? -1 : 1;
    const HXQueryChoice choice =
        sides.context.dialogs.AskResize(SizeText(e), SizeText(n), resample);
    if (choice == HXQueryChoice::Cancel) {
        return HXOutcome::Cancelled;
    }
    if (choice == HXQueryChoice::New) {
        return resize(sides.existingIndex, n.biWidth, n.biHeight);
    }
    return resize(sides.newIndex, e.biWidth, e.biHeight);
}

} // namespace

HXOutcome ReconcileFrameRate(HXVideoSourceManager& manager, const HXReconcileContext& context,
                             int& existing, int& added, uint32_t mask) {
    const int64_t dE = DurationOf(manager, existing);
    const int64_t dN = DurationOf(manager, added);
    if (dE == dN) {
        return HXOutcome::Done;
    }
    const bool newHasVideo = manager.FindStream(added, MRP_STREAM_VIDEO) >= 0;
    const bool existingHasVideo = manager.FindStream(existing, MRP_STREAM_VIDEO) >= 0;
    auto convert = [&manager](int& side, int64_t duration, bool drop) {
        return Result(duration > 0 &&
                      manager.MakeFrameRateConversion(side, static_cast<uint32_t>(duration), drop));
    };
    if ((mask & kMaskVideo) == 0 || !newHasVideo) {
        return convert(added, dE, true);
    }
    if (!existingHasVideo) {
        return dN != -1 ? convert(existing, dN, true) : convert(added, dE, true);
    }
    if (dE != -1 && dN != -1) {
        HXFrameRateChoice choice;
        if (!context.dialogs.AskFrameRate(static_cast<uint32_t>(dE), static_cast<uint32_t>(dN),
                                          choice)) {
            return HXOutcome::Cancelled;
        }
        return choice.keepExisting ? convert(added, dE, choice.dropDuplicate)
                                   : convert(existing, dN, choice.dropDuplicate);
    }
    return dE != -1 ? convert(added, dE, false) : convert(existing, dN, false);
}

HXOutcome ReconcileVideo(HXVideoSourceManager& manager, const HXReconcileContext& context,
                         const MRPSTREAMINFO* existingInfo, const MRPSTREAMINFO* newInfo,
                         int& newIndex, int& newStream, int& existingIndex, int& existingStream) {
    if (StreamInfoImageHeader(existingInfo) == nullptr ||
        StreamInfoImageHeader(newInfo) == nullptr) {
        return HXOutcome::Failed;
    }
    VideoSides sides{manager,
                     context,
                     newIndex,
                     newStream,
                     existingIndex,
                     existingStream,
                     newIndex == -1,
                     ::CopyStreamInfo(existingInfo),
                     ::CopyStreamInfo(newInfo)};
    if (!sides.existing || !sides.added) {
        return HXOutcome::Failed;
    }
    for (HXOutcome (*phase)(VideoSides&) : {ReconcileDepth, ReconcilePalette, ReconcileSize}) {
        const HXOutcome outcome = phase(sides);
        if (outcome != HXOutcome::Done) {
            return outcome;
        }
    }
    return HXOutcome::Done;
}

HXOutcome ReconcileSound(HXVideoSourceManager& manager, const HXReconcileContext& context,
                         const MRPSTREAMINFO* existingInfo, const MRPSTREAMINFO* newInfo,
                         int& newIndex, int& newStream, int& existingIndex, int& existingStream) {
    const MRPWAVEFORMATEX* e = StreamInfoSoundFormat(existingInfo);
    const MRPWAVEFORMATEX* n = StreamInfoSoundFormat(newInfo);
    if (e == nullptr || n == nullptr) {
        return HXOutcome::Failed;
    }
    const std::size_t size = SoundFormatSignificantSize(*e);
    const bool fits = MRP_STREAMINFO_FORMAT_OFFSET + size <= MRPStreamInfoLength(existingInfo) &&
                      MRP_STREAMINFO_FORMAT_OFFSET + size <= MRPStreamInfoLength(newInfo);
    if (fits && size == SoundFormatSignificantSize(*n) && std::memcmp(e, n, size) == 0) {
        return HXOutcome::Done;
    }
    const HXQueryChoice choice = context.dialogs.AskAudioFormat(
        HXReconcile::SoundFormatName(existingInfo), HXReconcile::SoundFormatName(newInfo));
    if (choice == HXQueryChoice::Cancel) {
        return HXOutcome::Cancelled;
    }
    const bool keepExisting = choice == HXQueryChoice::Existing;
    int& index = keepExisting ? newIndex : existingIndex;
    int& stream = keepExisting ? newStream : existingStream;
    const int made =
        HXReconcile::ConvertSound(manager, index, stream, keepExisting ? existingInfo : newInfo);
    if (made < 0) {
        return HXOutcome::Failed;
    }
    index = made;
    stream = 0;
    return HXOutcome::Done;
}
