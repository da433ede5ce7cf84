/*
 * Compares two sides property by property and turns a difference into a plan: a question for the
 * user, the texts or numbers it shows, and the conversions stored per answer. Two sides that agree
 * give back an empty plan, for which Needed is false. The small builders at the top fill in single
 * conversions; the Plan functions choose which side gets them. Nothing is converted or asked here,
 * so the functions share no state and depend only on their arguments. The video plans must be made
 * one after the other, since a conversion from one changes the descriptions the next has to
 * compare.
 */
#include "HXReconcilePlan.h"

#include <cstring>

#include "HXApplyFilter.h"
#include "HXDocumentStrings.h"
#include "HXReconcileConversions.h"
#include "HXStreamInfo.h"
#include "HXVideoSourceManager.h"

namespace {

using Kind = HXReconcileConversion::Kind;
using Side = HXReconcileSide;

// Returns -1 both for a movie without information and for one without a frame rate, so callers
// have one marker to test.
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

HXReconcileConversion Convert(Kind kind, Side side) {
    HXReconcileConversion conversion;
    conversion.kind = kind;
    conversion.side = side;
    return conversion;
}

// An empty colours leaves formatOf unset, which makes the reduction ask for its palette instead of
// taking a side's table.
HXReconcileConversion To256(Side side, std::optional<Side> colours) {
    HXReconcileConversion conversion = Convert(Kind::Colours256, side);
    conversion.formatOf = colours;
    return conversion;
}

HXReconcileConversion RateOf(Side side, int64_t duration, bool dropDuplicate) {
    HXReconcileConversion conversion = Convert(Kind::FrameRate, side);
    conversion.duration = duration;
    conversion.dropDuplicate = dropDuplicate;
    return conversion;
}

HXReconcileConversion ResizeTo(Side side, const MRPBITMAPINFOHEADER& size) {
    HXReconcileConversion conversion = Convert(Kind::Resize, side);
    conversion.width = size.biWidth;
    conversion.height = size.biHeight;
    return conversion;
}

// A plan whose one conversion needs no question.
HXReconcilePlan Decided(HXReconcileConversion conversion) {
    HXReconcilePlan plan;
    // The question stays None, and New is the slot whose conversions run when nothing is asked.
    plan.For(HXQueryChoice::New).push_back(conversion);
    return plan;
}

} // namespace

bool HXReconcilePlan::Needed() const {
    // Looks at the conversions and not at the question, because a plan from Decided has work to do
    // while its question is None.
    for (const auto& answer : conversions) {
        if (!answer.empty()) {
            return true;
        }
    }
    return false;
}

std::vector<HXReconcileConversion>& HXReconcilePlan::For(HXQueryChoice choice) {
    // Existing is slot 0, New slot 1, and any other value slot 2. Cancel would therefore read the
    // conversions of Both, so a caller has to deal with Cancel first.
    return conversions[choice == HXQueryChoice::Existing ? 0
                       : choice == HXQueryChoice::New    ? 1
                                                         : 2];
}

const std::vector<HXReconcileConversion>& HXReconcilePlan::For(HXQueryChoice choice) const {
    // The other overload only picks an element and writes nothing, so casting const away changes
    // no plan.
    return const_cast<HXReconcilePlan*>(this)->For(choice);
}

HXReconcilePlan PlanFrameRate(const HXVideoSourceManager& manager, int existing, int added,
                              uint32_t mask) {
    const int64_t dE = DurationOf(manager, existing);
    const int64_t dN = DurationOf(manager, added);
    // Also true when neither side has a rate, as both are then -1.
    if (dE == dN) {
        return {};
    }
    const bool newHasVideo = manager.FindStream(added, MRP_STREAM_VIDEO) >= 0;
    const bool existingHasVideo = manager.FindStream(existing, MRP_STREAM_VIDEO) >= 0;
    // The added side gives way when its video is absent or not wanted. If the existing side has no
    // rate, dE is -1 and is passed on as such.
    if ((mask & kMaskVideo) == 0 || !newHasVideo) {
        return Decided(RateOf(Side::Added, dE, true));
    }
    // Only the added side has video here, so its rate wins. When it has none, dE must be a real
    // duration, because the two differ.
    if (!existingHasVideo) {
        return Decided(dN != -1 ? RateOf(Side::Existing, dN, true) : RateOf(Side::Added, dE, true));
    }
    // Both sides have video and exactly one lacks a rate. That side takes the other's duration
    // with dropDuplicate false, since without a rate it has no length to keep.
    if (dE == -1 || dN == -1) {
        return Decided(dE != -1 ? RateOf(Side::Added, dE, false)
                                : RateOf(Side::Existing, dN, false));
    }
    HXReconcilePlan plan;
    plan.question = HXReconcileQuestion::FrameRate;
    // Neither duration is -1 from here on, so the casts to unsigned keep their values.
    plan.existingDuration = static_cast<uint32_t>(dE);
    plan.addedDuration = static_cast<uint32_t>(dN);
    plan.For(HXQueryChoice::Existing).push_back(RateOf(Side::Added, dE, true));
    plan.For(HXQueryChoice::New).push_back(RateOf(Side::Existing, dN, true));
    return plan;
}

HXReconcilePlan PlanColourDepth(const MRPSTREAMINFO& existing, const MRPSTREAMINFO& added,
                                bool exportForm) {
    // Both descriptions must hold an image header, as the pointers are used without a test.
    const int eBits = StreamInfoImageHeader(&existing)->biBitCount;
    const int nBits = StreamInfoImageHeader(&added)->biBitCount;
    HXReconcilePlan plan;
    if (eBits == nBits) {
        return plan;
    }
    // Only the New slot is filled, which is what Yes carries out. A wanted depth of 8 bits leads
    // to the reduction with its own palette choice; any other depth leads to true colour.
    if (exportForm) {
        const bool toEight = nBits == 8;
        plan.question =
            toEight ? HXReconcileQuestion::ConvertTo256 : HXReconcileQuestion::ConvertToTrue;
        plan.existing =
            toEight ? HXDocumentText::kConvertTo256 : HXDocumentText::kConvertToTrueColour;
        plan.For(HXQueryChoice::New)
            .push_back(toEight ? To256(Side::Existing, std::nullopt)
                               : Convert(Kind::TrueColour, Side::Existing));
        return plan;
    }
    plan.question = HXReconcileQuestion::ColourDepth;
    plan.existing = ColourDepthName(eBits);
    plan.added = ColourDepthName(nBits);
    // Keeping the existing depth converts the added side, and the other way round.
    plan.For(HXQueryChoice::Existing)
        .push_back(eBits == 8 ? To256(Side::Added, Side::Existing)
                              : Convert(Kind::TrueColour, Side::Added));
    // Example: existing 24 bits, added 8 bits. Answer Existing turns the added side to true
    // colour; answer New reduces the existing side to the added side's table.
    plan.For(HXQueryChoice::New)
        .push_back(eBits == 24 ? To256(Side::Existing, Side::Added)
                               : Convert(Kind::TrueColour, Side::Existing));
    // Both has no meaning of its own for depths, so it gets a copy of New's conversions.
    plan.For(HXQueryChoice::Both) = plan.For(HXQueryChoice::New);
    return plan;
}

HXReconcilePlan PlanPalette(const MRPSTREAMINFO& existing, const MRPSTREAMINFO& added,
                            bool exportForm, bool depthChanged) {
    HXReconcilePlan plan;
    // The tables matter only if both sides are 8-bit; the depth tests come before SamePalette so
    // that it is reached only for two such descriptions.
    if (exportForm || depthChanged || StreamInfoImageHeader(&existing)->biBitCount != 8 ||
        StreamInfoImageHeader(&added)->biBitCount != 8 ||
        HXReconcile::SamePalette(&existing, &added)) {
        return plan;
    }
    // Through true colour to one side's table, or both stay in true colour.
    plan.question = HXReconcileQuestion::Palette;
    // The order in the list counts: the side goes to true colour first and is then reduced to the
    // other side's table.
    plan.For(HXQueryChoice::Existing) = {Convert(Kind::TrueColour, Side::Added),
                                         To256(Side::Added, Side::Existing)};
    plan.For(HXQueryChoice::New) = {Convert(Kind::TrueColour, Side::Existing),
                                    To256(Side::Existing, Side::Added)};
    plan.For(HXQueryChoice::Both) = {Convert(Kind::TrueColour, Side::Added),
                                     Convert(Kind::TrueColour, Side::Existing)};
    return plan;
}

HXReconcilePlan PlanSize(const MRPSTREAMINFO& existing, const MRPSTREAMINFO& added,
                         bool exportForm) {
    const MRPBITMAPINFOHEADER& e = *StreamInfoImageHeader(&existing);
    const MRPBITMAPINFOHEADER& n = *StreamInfoImageHeader(&added);
    HXReconcilePlan plan;
    if (e.biWidth == n.biWidth && e.biHeight == n.biHeight) {
        return plan;
    }
    // Filled before the branch because the export form and the ordinary form both need it.
    plan.For(HXQueryChoice::New).push_back(ResizeTo(Side::Existing, n));
    if (exportForm) {
        plan.question = HXReconcileQuestion::ResizeTo;
        plan.existing = HXDocumentText::kResizeTo;
        // The first %d takes the width, so the second search meets the one left for the height:
        // 320 x 240 puts in 320, then 240. The text must hold two of them, as replace throws when
        // find returns npos.
        plan.existing.replace(plan.existing.find("%d"), 2, std::to_string(n.biWidth));
        plan.existing.replace(plan.existing.find("%d"), 2, std::to_string(n.biHeight));
        return plan;
    }
    plan.question = HXReconcileQuestion::Resize;
    plan.existing = SizeText(e);
    plan.added = SizeText(n);
    // The resample box is withheld when the existing movie is 8-bit; otherwise it is offered with
    // 1 as its starting value.
    plan.resample = e.biBitCount == 8 ? -1 : 1;
    plan.For(HXQueryChoice::Existing).push_back(ResizeTo(Side::Added, e));
    // Both resizes the added side, as Existing does, whereas for depth and sound Both follows New.
    plan.For(HXQueryChoice::Both).push_back(ResizeTo(Side::Added, e));
    return plan;
}

HXReconcilePlan PlanSound(const MRPSTREAMINFO& existing, const MRPSTREAMINFO& added) {
    const MRPWAVEFORMATEX* e = StreamInfoSoundFormat(&existing);
    const MRPWAVEFORMATEX* n = StreamInfoSoundFormat(&added);
    const std::size_t size = SoundFormatSignificantSize(*e);
    // Both descriptions must be long enough for size bytes before memcmp reads them. One that is
    // too short counts as different, so the user is asked.
    const bool fits = MRP_STREAMINFO_FORMAT_OFFSET + size <= MRPStreamInfoLength(&existing) &&
                      MRP_STREAMINFO_FORMAT_OFFSET + size <= MRPStreamInfoLength(&added);
    HXReconcilePlan plan;
    if (fits && size == SoundFormatSignificantSize(*n) && std::memcmp(e, n, size) == 0) {
        return plan;
    }
    plan.question = HXReconcileQuestion::AudioFormat;
    plan.existing = HXReconcile::SoundFormatName(&existing);
    plan.added = HXReconcile::SoundFormatName(&added);
    // formatOf names the side that is not converted: the added stream takes the existing format
    // here, and the reverse below.
    HXReconcileConversion toExisting = Convert(Kind::Sound, Side::Added);
    toExisting.formatOf = Side::Existing;
    HXReconcileConversion toAdded = Convert(Kind::Sound, Side::Existing);
    toAdded.formatOf = Side::Added;
    plan.For(HXQueryChoice::Existing).push_back(toExisting);
    plan.For(HXQueryChoice::New).push_back(toAdded);
    plan.For(HXQueryChoice::Both).push_back(toAdded);
    return plan;
}
