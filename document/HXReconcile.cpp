/*
 * Brings two movies, or one movie and a wanted format, to common properties by planning the
 * differences, asking about them and adding conversion sources. Answer turns a plan and the
 * person's reply into a list of conversions, which each public function then carries out in order.
 * For video, VideoSides holds the state between the depth, palette and size phases, and takes
 * fresh descriptions after the first two so that the next plan sees the converted streams. The
 * callers' index variables are updated as the work proceeds, so an outcome other than Done can
 * follow conversions that were already made.
 */
#include "HXReconcile.h"

#include <optional>
#include <vector>

#include "HXDocumentDialogs.h"
#include "HXReconcileConversions.h"
#include "HXReconcilePlan.h"
#include "HXServices.h"
#include "HXStreamInfo.h"
#include "HXVideoSourceManager.h"

namespace {

using Kind = HXReconcileConversion::Kind;

HXOutcome Result(bool done) {
    return done ? HXOutcome::Done : HXOutcome::Failed;
}

// Replaces side with the source a conversion made; false when it made none.
bool Replace(int& side, int made) {
    // A negative index means that no source was added. The side then keeps its old index, so the
    // caller still refers to an existing source.
    if (made < 0) {
        return false;
    }
    side = made;
    return true;
}

bool AskYesNo(const HXReconcileContext& context, std::string_view text) {
    return context.services.ui.MessageBox(text, HXButtons::YesNo, HXMessageIcon::Question) ==
           HXAnswer::Yes;
}

// Asks the plan's question; the conversions of the answer, or none when the user cancelled.
std::optional<std::vector<HXReconcileConversion>> Answer(const HXReconcileContext& context,
                                                         HXReconcilePlan plan) {
    // Plans without a three-way choice, including the yes/no questions, hold their conversions
    // under New, so this starting value selects them.
    HXQueryChoice choice = HXQueryChoice::New;
    HXDocumentDialogs& dialogs = context.dialogs;
    switch (plan.question) {
    case HXReconcileQuestion::None:
        break;
    case HXReconcileQuestion::FrameRate: {
        HXFrameRateChoice rate;
        if (!dialogs.AskFrameRate(plan.existingDuration, plan.addedDuration, rate)) {
            return std::nullopt;
        }
        choice = rate.keepExisting ? HXQueryChoice::Existing : HXQueryChoice::New;
        // The loop writes the drop setting into the plan's own entries, which are returned at the
        // end. Taking the plan by value leaves the caller's const plan unchanged.
        for (HXReconcileConversion& conversion : plan.For(choice)) {
            conversion.dropDuplicate = rate.dropDuplicate;
        }
        break;
    }
    case HXReconcileQuestion::ConvertTo256:
    case HXReconcileQuestion::ConvertToTrue:
    case HXReconcileQuestion::ResizeTo:
        // For these three questions the existing text is the whole message to show. Answering no
        // abandons the reconciliation, it does not skip the conversion.
        if (!AskYesNo(context, plan.existing)) {
            return std::nullopt;
        }
        break;
    case HXReconcileQuestion::ColourDepth:
        choice = dialogs.AskColourDepth(plan.existing, plan.added);
        break;
    case HXReconcileQuestion::Palette:
        choice = dialogs.AskPalette();
        break;
    case HXReconcileQuestion::Resize:
        choice = dialogs.AskResize(plan.existing, plan.added, plan.resample);
        break;
    case HXReconcileQuestion::AudioFormat:
        choice = dialogs.AskAudioFormat(plan.existing, plan.added);
        break;
    }
    // Must come before the lookup below, because Cancel is not an answer with conversions of its
    // own.
    if (choice == HXQueryChoice::Cancel) {
        return std::nullopt;
    }
    return plan.For(choice);
}

// Both sides of a video reconciliation and their current descriptions.
struct VideoSides {
    // These are references to the caller's variables, so a replaced index is seen by the caller at
    // once and by the next conversion.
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

    // Takes the descriptions again after a conversion replaced a side.
    bool Refresh() {
        existing = ::CopyStreamInfo(manager.GetStreamInfo(existingIndex, existingStream));
        // In the export form there is no second source to read from, so the wanted format stays as
        // it was copied at the start.
        if (!exportForm) {
            added = ::CopyStreamInfo(manager.GetStreamInfo(newIndex, newStream));
        }
        return existing && added && StreamInfoImageHeader(existing.get()) != nullptr &&
               StreamInfoImageHeader(added.get()) != nullptr;
    }
    int& Index(HXReconcileSide side) {
        // Returned by reference so that Replace can write the new index through it. If the
        // existing side is 3 and its conversion is added as 5, existingIndex becomes 5 and a
        // following conversion of that side is built over 5.
        return side == HXReconcileSide::Existing ? existingIndex : newIndex;
    }
    const MRPSTREAMINFO* Info(HXReconcileSide side) const {
        return side == HXReconcileSide::Existing ? existing.get() : added.get();
    }

    // One conversion; false when it made no source (outcome says whether the user cancelled
    // the reduction's options dialog).
    bool Convert(const HXReconcileConversion& conversion, HXOutcome& outcome) {
        int& side = Index(conversion.side);
        switch (conversion.kind) {
        case Kind::TrueColour:
            return Replace(side, HXReconcile::ToTrueColour(manager, context, side));
        case Kind::Colours256: {
            // A copy: the table belongs to the description a conversion may replace.
            HXStreamInfoPtr colours =
                conversion.formatOf ? ::CopyStreamInfo(Info(*conversion.formatOf)) : nullptr;
            // Without a format to follow, a null table and a count of 0 are passed, which makes
            // To256Colours open the filter's options dialog instead.
            return Replace(side,
                           HXReconcile::To256Colours(
                               manager, context, side,
                               colours ? StreamInfoColours(colours.get()) : nullptr,
                               colours ? HXReconcile::PaletteEntries(colours.get()) : 0, outcome));
        }
        case Kind::Resize:
            return Replace(side, HXReconcile::Resize(manager, context, side, conversion.width,
                                                     conversion.height));
        case Kind::FrameRate:
        // Frame rate and sound have their own functions below and are not carried out here, so a
        // conversion of either kind counts as failed.
        case Kind::Sound:
            break;
        }
        return false;
    }

    // Asks the plan's question and carries out the answer's conversions; refresh takes the
    // descriptions again for the next phase.
    HXOutcome Carry(const HXReconcilePlan& plan, bool refresh) {
        if (!plan.Needed()) {
            return HXOutcome::Done;
        }
        // An empty optional means the user cancelled, while an empty list means there is nothing
        // to convert and still ends in Done.
        const auto conversions = Answer(context, plan);
        if (!conversions) {
            return HXOutcome::Cancelled;
        }
        for (const HXReconcileConversion& conversion : *conversions) {
            // Set to Failed again for each conversion, because only the reduction to 256 colours
            // changes it, and only to report a cancelled dialog.
            HXOutcome outcome = HXOutcome::Failed;
            if (!Convert(conversion, outcome)) {
                return outcome;
            }
        }
        return refresh ? Result(Refresh()) : HXOutcome::Done;
    }
};

} // namespace

// Frame n of the side that gives way shows its old frame at n's time.
HXOutcome ReconcileFrameRate(HXVideoSourceManager& manager, const HXReconcileContext& context,
                             int& existing, int& added, uint32_t mask) {
    const HXReconcilePlan plan = PlanFrameRate(manager, existing, added, mask);
    if (!plan.Needed()) {
        return HXOutcome::Done;
    }
    const auto conversions = Answer(context, plan);
    if (!conversions) {
        return HXOutcome::Cancelled;
    }
    for (const HXReconcileConversion& conversion : *conversions) {
        int& side = conversion.side == HXReconcileSide::Existing ? existing : added;
        // The sign is tested before the cast, since a duration of -1 would otherwise turn into
        // 4294967295.
        if (conversion.duration <= 0 ||
            !manager.MakeFrameRateConversion(side, static_cast<uint32_t>(conversion.duration),
                                             conversion.dropDuplicate)) {
            return HXOutcome::Failed;
        }
    }
    return HXOutcome::Done;
}

HXOutcome ReconcileVideo(HXVideoSourceManager& manager, const HXReconcileContext& context,
                         const MRPSTREAMINFO* existingInfo, const MRPSTREAMINFO* newInfo,
                         int& newIndex, int& newStream, int& existingIndex, int& existingStream) {
    if (StreamInfoImageHeader(existingInfo) == nullptr ||
        StreamInfoImageHeader(newInfo) == nullptr) {
        return HXOutcome::Failed;
    }
    // The values follow the order in which the members are declared, so a member added or moved
    // there needs the same change here. A new index of -1 selects the export form.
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
    // Depth comes first, as the palette and size plans are made from the descriptions refreshed
    // after it. The plan is kept because the palette plan also needs to know whether the depths
    // differed.
    const HXReconcilePlan depth = PlanColourDepth(*sides.existing, *sides.added, sides.exportForm);
    HXOutcome outcome = sides.Carry(depth, true);
    if (outcome != HXOutcome::Done) {
        return outcome;
    }
    outcome = sides.Carry(
        PlanPalette(*sides.existing, *sides.added, sides.exportForm, depth.Needed()), true);
    if (outcome != HXOutcome::Done) {
        return outcome;
    }
    // Nothing reads the descriptions after the last phase, so they are not taken again.
    return sides.Carry(PlanSize(*sides.existing, *sides.added, sides.exportForm), false);
}

HXOutcome ReconcileSound(HXVideoSourceManager& manager, const HXReconcileContext& context,
                         const MRPSTREAMINFO* existingInfo, const MRPSTREAMINFO* newInfo,
                         int& newIndex, int& newStream, int& existingIndex, int& existingStream) {
    if (StreamInfoSoundFormat(existingInfo) == nullptr ||
        StreamInfoSoundFormat(newInfo) == nullptr) {
        return HXOutcome::Failed;
    }
    const HXReconcilePlan plan = PlanSound(*existingInfo, *newInfo);
    if (!plan.Needed()) {
        return HXOutcome::Done;
    }
    const auto conversions = Answer(context, plan);
    if (!conversions) {
        return HXOutcome::Cancelled;
    }
    for (const HXReconcileConversion& conversion : *conversions) {
        const bool existingSide = conversion.side == HXReconcileSide::Existing;
        int& index = existingSide ? existingIndex : newIndex;
        int& stream = existingSide ? existingStream : newStream;
        // An unset formatOf compares unequal to Existing and so selects the new side's format.
        const MRPSTREAMINFO* target =
            conversion.formatOf == HXReconcileSide::Existing ? existingInfo : newInfo;
        if (!Replace(index, HXReconcile::ConvertSound(manager, index, stream, target))) {
            return HXOutcome::Failed;
        }
        // Cleared only after the conversion succeeded, because ConvertSound needs the stream
        // number in the old source.
        stream = 0;
    }
    return HXOutcome::Done;
}
