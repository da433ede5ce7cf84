/*
 * Applies an edit filter to the current movie or to a range of its frames by stacking new sources
 * on the current one. PlanApplyFilter works out, without asking or changing anything, which depth
 * conversion and which question the filter needs. ApplyFilter hands that plan to CarryOutPlan,
 * which asks the user and may replace the source index and drop the range. Only then is the filter
 * itself put on the resulting source, over the whole movie or spliced into an edit source, and
 * made the active entry. CanApplyFilterSilently uses the same plan to tell beforehand whether
 * questions would come up.
 */
#include "HXApplyFilter.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "HXEditVideoSource.h"
#include "HXFilterProcess.h"
#include "HXProcessVideoSource.h"
#include "HXServices.h"
#include "HXVideoSourceManager.h"

namespace {

// The three marks take the filter's name, then the depth twice. AskToConvert passes its arguments
// in this order and sizes its buffer for them, so the two must change together.
constexpr const char* kConvertQuestion =
    "%s can only be applied to %s colour movies.\n\nDo you wish to convert the whole movie to %s "
    "colour?";
constexpr std::string_view kSegmentOf256Question =
    "This filter cannot be applied to part of a 256 colour movie.";

// Drops the & that marks a menu shortcut: "&Posterize" becomes "Posterize". The size test also
// ends the loop for an item that fills its array without a terminating zero.
std::string MenuTextWithoutMarks(const HXEditFilter& filter) {
    const MRPEDITFILTERINFO& info = filter.GetEditFilterInfo();
    std::string text;
    for (std::size_t i = 0; i < sizeof(info.item) && info.item[i] != '\0'; ++i) {
        if (info.item[i] != '&') {
            text.push_back(info.item[i]);
        }
    }
    return text;
}

// Gives 0 when there is no image header.
int BitCountOf(const MRPSTREAMINFO* info) {
    const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info);
    return header != nullptr ? header->biBitCount : 0;
}

// The bit count the filter asks for when given the movie's video; 0 when it does not say.
int PreferredBitCount(HXEditFilter& filter, const MRPSTREAMINFO* video) {
    // The format starts from the movie's own video and the filter writes its wish into it, so the
    // bit count is read back from the same block afterwards.
    HXFilterFormat format(video, filter.GetFilterIndex());
    if (format.Data() == nullptr || !filter.GetPreferredFormat(format.Data())) {
        return 0;
    }
    return static_cast<MRPIMAGEDATAFORMAT*>(format.Data())->header.biBitCount;
}

bool IsVideoFilter(const HXEditFilter& filter) {
    return filter.GetEditFilterInfo().streamKind == MRP_FILTER_VIDEO;
}

// A process source converting the whole of `source` to another depth, appended; its index,
// or -1. The reduction to 256 colours asks for its options.
int ConvertWholeMovie(HXVideoSourceManager& manager, const HXServices& services, int source,
                      int bitCount, HXOutcome& outcome) {
    // There are only two converters, so a wanted count other than 8 means true colour.
    const bool toEight = bitCount == 8;
    std::unique_ptr<HXEditFilter> converter =
        toEight ? services.registry.CreateTo8BitFilter() : services.registry.CreateTo24BitFilter();
    if (!converter) {
        return -1;
    }
    // Plug-ins refuse to show their dialogs without a parent window.
    if (toEight && !converter->ModifyOptions(services.ui.GetDialogParent())) {
        // Only a refused dialog sets the outcome. For the other failures the caller's starting
        // value, Failed, stands.
        outcome = HXOutcome::Cancelled;
        return -1;
    }
    auto process = std::make_unique<HXProcessVideoSource>(&manager, manager.NextId(), source);
    process->SetInternal(toEight);
    if (!process->SetFilter(std::move(converter)) || !process->IsValid()) {
        return -1;
    }
    return manager.AddSource(std::move(process));
}

bool AskToConvert(HXUserInterface& ui, const HXEditFilter& filter, int bitCount) {
    const std::string name = MenuTextWithoutMarks(filter);
    const std::string depth = ColourDepthName(bitCount);
    // The question's length still counts its three %s marks, so the buffer is slightly larger than
    // needed. For "Posterize" and "256" it is that length + 9 + 6 + 1 for the final zero.
    std::vector<char> text(std::strlen(kConvertQuestion) + name.size() + 2 * depth.size() + 1);
    std::snprintf(text.data(), text.size(), kConvertQuestion, name.c_str(), depth.c_str(),
                  depth.c_str());
    return ui.MessageBox(text.data(), HXButtons::YesNo, HXMessageIcon::Question) == HXAnswer::Yes;
}

// Asks what the plan leaves open and makes the conversions it needs. source becomes the
// source the filter runs on; ranged is cleared when the user takes the whole movie instead.
HXOutcome CarryOutPlan(HXVideoSourceManager& manager, const HXServices& services,
                       const HXEditFilter& filter, const HXApplyFilterPlan& plan, int& source,
                       bool& ranged) {
    HXOutcome outcome = HXOutcome::Failed;
    if (plan.convert) {
        if (!AskToConvert(services.ui, filter, plan.convertTo)) {
            return HXOutcome::Cancelled;
        }
        // Later steps must run on the converted movie, so its index takes the place of the old
        // one. If it is negative, the outcome tells a cancel from a failure.
        source = ConvertWholeMovie(manager, services, source, plan.convertTo, outcome);
        if (source < 0) {
            return outcome;
        }
    }
    if (plan.segmentOf256) {
        // Yes applies the filter to the whole movie, No converts the whole movie to 16.8M
        // colours first.
        const HXAnswer answer = services.ui.MessageBox(
            kSegmentOf256Question, HXButtons::YesNoCancel, HXMessageIcon::Question);
        if (answer == HXAnswer::Yes) {
            // ApplyFilter reads this afterwards and then takes the path for the whole movie.
            ranged = false;
        } else if (answer == HXAnswer::No) {
            source = ConvertWholeMovie(manager, services, source, 24, outcome);
            if (source < 0) {
                return outcome;
            }
        } else {
            return HXOutcome::Cancelled;
        }
    }
    return HXOutcome::Done;
}

bool ApplyToWhole(HXVideoSourceManager& manager, std::unique_ptr<HXEditFilter> filter, int source,
                  uint32_t kindBit) {
    auto process = std::make_unique<HXProcessVideoSource>(&manager, manager.NextId(), source);
    if (!process->SetFilter(std::move(filter)) || !process->IsValid()) {
        return false;
    }
    const int index = manager.AddSource(std::move(process));
    return manager.AddActiveEntry(index, {}, false, 0, -1, kindBit);
}

// Filters only frames first to last and puts them back between the untouched parts with an edit
// source. The process source numbers its frames from 0, so the edit source reads it with offset
// -first. For 10 to 19 of 100 frames, 0 to 9 and 20 to 99 come from the unfiltered source, and
// frame 10 is frame 0 of the processed one.
bool ApplyToSegment(HXVideoSourceManager& manager, std::unique_ptr<HXEditFilter> filter, int source,
                    int filtered, int32_t first, int32_t last, uint32_t kindBit) {
    HXVideoSource* base = manager.GetSource(source);
    const int32_t frames = base->GetMovieInfo()->frames;
    if (first < 0 || last >= frames) {
        return false;
    }
    auto process = std::make_unique<HXProcessVideoSource>(&manager, manager.PeekId(), source, first,
                                                          last - first + 1);
    if (!process->SetFilter(std::move(filter)) || !process->IsValid()) {
        return false;
    }
    const int processed = manager.AddSource(std::move(process));
    auto edit = std::make_unique<HXEditVideoSource>(&manager, manager.NextId());
    for (int s = 0; s < base->GetStreamCount(); ++s) {
        bool added = true;
        if (s == filtered) {
            // A range that starts at frame 0 has no head and one that ends on the last frame has
            // no tail. Those runs would be empty and are left out.
            added = (first == 0 || edit->AddSegment(s, s, 0, first - 1, 0, source)) &&
                    edit->AddSegment(s, s, first, last, -first, processed) &&
                    (last >= frames - 1 || edit->AddSegment(s, s, last + 1, frames - 1, 0, source));
        } else {
            // The other streams are taken over whole, since the edit source has only what is added
            // to it.
            added = edit->AddSegment(s, s, 0, frames - 1, 0, source);
        }
        if (!added) {
            return false;
        }
    }
    const int index = manager.AddSource(std::move(edit));
    return manager.AddActiveEntry(index, {}, false, first, last, kindBit);
}

} // namespace

std::string ColourDepthName(int bitCount) {
    switch (bitCount) {
    case 8:
        return "256";
    case 15:
        return "32K";
    case 16:
        return "64K";
    case 24:
        return "16.8M";
    default:
        return {};
    }
}

// A filter that is not for video, or a movie without video, gets the untouched default plan.
HXApplyFilterPlan PlanApplyFilter(const HXVideoSourceManager& manager, HXEditFilter& filter,
                                  bool ranged) {
    HXApplyFilterPlan plan;
    const MRPSTREAMINFO* video = manager.FindVideoInfo();
    if (!IsVideoFilter(filter) || video == nullptr) {
        return plan;
    }
    const int bits = BitCountOf(video);
    const int preferred = PreferredBitCount(filter, video);
    int after = bits;
    if (preferred != bits) {
        plan.convert = true;
        plan.convertTo = preferred;
        // The depth the movie will have after ConvertWholeMovie, which makes either 8 or 24 bits.
        // The test for ranges must use this and not the present depth: a 24-bit movie reduced for
        // the filter is a 256 colour movie by then.
        after = preferred == 8 ? 8 : 24;
    }
    plan.segmentOf256 = ranged && after == 8;
    return plan;
}

bool CanApplyFilterSilently(const HXVideoSourceManager& manager, HXEditFilter& filter,
                            bool ranged) {
    // PlanApplyFilter gives this case the same default plan as a sound filter, so the plan alone
    // could not tell them apart.
    if (IsVideoFilter(filter) && manager.FindVideoInfo() == nullptr) {
        return false;
    }
    return PlanApplyFilter(manager, filter, ranged).Silent();
}

// Applies the filter to frames first to last, or to the whole movie when first is greater than
// last. A cancelled question is reported apart from a failure.
HXOutcome ApplyFilter(HXVideoSourceManager& manager, const HXServices& services,
                      std::unique_ptr<HXEditFilter> filter, int32_t first, int32_t last) {
    if (!filter || !manager.PrepareForChange()) {
        return HXOutcome::Failed;
    }
    HXVideoSource* current = manager.GetCurrentSource();
    if (current == nullptr) {
        return HXOutcome::Failed;
    }
    bool ranged = first <= last;
    const uint32_t kindBit = IsVideoFilter(*filter) ? MRP_STREAM_VIDEO : MRP_STREAM_SOUND;
    // A filter of a kind the movie does not have would change nothing.
    const int filtered = current->FindStream(kindBit);
    if (filtered < 0) {
        return HXOutcome::Failed;
    }
    int source = manager.GetCurrentIndex();
    const HXApplyFilterPlan plan = PlanApplyFilter(manager, *filter, ranged);
    // This has to come before the choice below, because the answers can change both source and
    // ranged.
    const HXOutcome prepared = CarryOutPlan(manager, services, *filter, plan, source, ranged);
    if (prepared != HXOutcome::Done) {
        return prepared;
    }
    const bool applied =
        ranged ? ApplyToSegment(manager, std::move(filter), source, filtered, first, last, kindBit)
               : ApplyToWhole(manager, std::move(filter), source, kindBit);
    return applied ? HXOutcome::Done : HXOutcome::Failed;
}
