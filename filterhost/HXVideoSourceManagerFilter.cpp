// Applying an edit filter to the movie or to a segment of it.
#include "HXVideoSourceManagerFilter.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "HXEditVideoSource.h"
#include "HXFilterProcess.h"
#include "HXFilterRegistry.h"
#include "HXProcessVideoSource.h"
#include "HXUserInterface.h"
#include "HXVideoSourceManager.h"

namespace {

// While this is null, ConvertWholeMovie returns -1 and leaves cancelled false, so ApplyFilter
// reports a plain failure and not a refusal by the user.
HXFilterRegistry* g_registry = nullptr;

// The three %s take the filter's name and then the name of the depth twice; the buffer size and
// the argument list in ApplyFilter depend on that number and order.
constexpr const char* kConvertQuestion =
    "%s can only be applied to %s colour movies.\n\nDo you wish to convert the whole movie to %s "
    "colour?";
constexpr std::string_view kSegmentOf256Question =
    "This filter cannot be applied to part of a 256 colour movie.";

// Drops each '&' from the menu text, so "&Blur" becomes "Blur". The loop is bounded by the size of
// the field as well as by the zero, so a name filling the whole field is not read past its end.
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

// The index of the first video stream of a source; -1 both when the source has none and when the
// manager has no such source.
int FindVideoStream(HXVideoSourceManager& manager, int source) {
    HXVideoSource* found = manager.GetSource(source);
    for (int s = 0; found != nullptr && s < found->GetStreamCount(); ++s) {
        const MRPSTREAMINFO* info = found->GetStreamInfo(s);
        if (info != nullptr && info->kind == MRP_STREAM_VIDEO) {
            return s;
        }
    }
    return -1;
}

int BitCountOf(const MRPSTREAMINFO* info) {
    const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info);
    return header != nullptr ? header->biBitCount : 0;
}

// The bit count the filter asks for when given the movie's video; 0 when it does not say.
int PreferredBitCount(HXEditFilter& filter, const MRPSTREAMINFO* video) {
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
// or -1. The reduction to 256 colours asks for its options; cancelling it sets cancelled.
int ConvertWholeMovie(HXVideoSourceManager& manager, int source, int bitCount, bool& cancelled) {
    if (g_registry == nullptr) {
        return -1;
    }
    // Only the reduction to 8 bits has its own converter; every other requested depth goes through
    // the 24-bit one.
    const bool toEight = bitCount == 8;
    std::unique_ptr<HXEditFilter> converter =
        toEight ? g_registry->CreateTo8BitFilter() : g_registry->CreateTo24BitFilter();
    if (!converter) {
        return -1;
    }
    // Plug-ins refuse to show their dialogs without a parent window.
    if (toEight && !converter->ModifyOptions(GetUserInterface().GetDialogParent())) {
        cancelled = true;
        return -1;
    }
    auto process = std::make_unique<HXProcessVideoSource>(&manager, manager.NextId(), source);
    process->SetInternal(toEight);
    // On failure the process source is destroyed here, before the manager has been given it, so
    // the list of sources has not grown.
    if (!process->SetFilter(std::move(converter)) || !process->IsValid()) {
        return -1;
    }
    return manager.AddSource(std::move(process));
}

} // namespace

void SetApplyFilterRegistry(HXFilterRegistry* registry) {
    g_registry = registry;
}

std::string ColourDepthName(int bitCount) {
    // The names are the number of colours, two to the power of the bit count: 2^8 = 256, 2^15 =
    // 32768 (32K), 2^16 = 65536 (64K), 2^24 = 16777216 (16.8M).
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

// The two depth tests here mirror the two questions in ApplyFilter, so a change to one belongs in
// the other as well. A filter that is not a video filter passes at once, since colour depth does
// not concern it.
bool CanApplyFilterSilently(const HXVideoSourceManager& manager, HXEditFilter& filter,
                            bool ranged) {
    if (!IsVideoFilter(filter)) {
        return true;
    }
    const MRPSTREAMINFO* video = manager.FindVideoInfo();
    if (video == nullptr) {
        return false;
    }
    const int bits = BitCountOf(video);
    if (PreferredBitCount(filter, video) != bits) {
        return false;
    }
    return !(ranged && bits == 8);
}

// Stacks new sources on the current one and makes the result an active entry. A first greater than
// last means the whole movie, while first equal to last is a single frame. When the result is
// false, cancelled tells whether the user declined a question or a dialog.
bool HXVideoSourceManager::ApplyFilter(std::unique_ptr<HXEditFilter> filter, int32_t first,
                                       int32_t last, bool& cancelled) {
    cancelled = false;
    if (!filter || !PrepareForChange()) {
        return false;
    }
    HXVideoSource* current = GetCurrentSource();
    if (current == nullptr) {
        return false;
    }
    bool ranged = first <= last;
    const bool video = IsVideoFilter(*filter);
    // Stream kinds double as mask bits, so this value both finds the stream below and tells
    // AddActiveEntry which kind was changed.
    const uint32_t kindBit = video ? MRP_STREAM_VIDEO : MRP_STREAM_SOUND;
    int cur = m_current;

    // A filter of a kind the movie does not have would change nothing.
    int filtered = -1;
    for (int s = 0; s < current->GetStreamCount(); ++s) {
        const MRPSTREAMINFO* info = current->GetStreamInfo(s);
        if (info != nullptr && info->kind == kindBit) {
            filtered = s;
            break;
        }
    }
    if (filtered < 0) {
        return false;
    }

    if (video) {
        const MRPSTREAMINFO* info = GetStreamInfo(cur, FindVideoStream(*this, cur));
        const int bits = BitCountOf(info);
        const int preferred = PreferredBitCount(*filter, info);
        if (preferred != bits) {
            const std::string name = MenuTextWithoutMarks(*filter);
            const std::string depth = ColourDepthName(preferred);
            // The format's length still counts its three two-character %s marks, so the buffer is
            // six bytes larger than needed and snprintf does not cut the text.
            std::vector<char> text(std::strlen(kConvertQuestion) + name.size() + 2 * depth.size() +
                                   1);
            std::snprintf(text.data(), text.size(), kConvertQuestion, name.c_str(), depth.c_str(),
                          depth.c_str());
            if (GetUserInterface().MessageBox(text.data(), HXButtons::YesNo,
                                              HXMessageIcon::Question) != HXAnswer::Yes) {
                cancelled = true;
                return false;
            }
            // From here on cur is the converted source, so the filtered frames and the untouched
            // ones around them are taken from the same depth.
            cur = ConvertWholeMovie(*this, cur, preferred, cancelled);
            if (cur < 0) {
                return false;
            }
        }
        // The depth is read again because the conversion above may have changed it: a 24-bit movie
        // just reduced to 8 bits for this filter gets this question too when only a segment was
        // chosen.
        if (ranged && BitCountOf(GetStreamInfo(cur, FindVideoStream(*this, cur))) == 8) {
            // Yes applies the filter to the whole movie, No converts the whole movie to 16.8M
            // colours first.
            const HXAnswer answer = GetUserInterface().MessageBox(
                kSegmentOf256Question, HXButtons::YesNoCancel, HXMessageIcon::Question);
            if (answer == HXAnswer::Yes) {
                ranged = false;
            } else if (answer == HXAnswer::No) {
                cur = ConvertWholeMovie(*this, cur, 24, cancelled);
                if (cur < 0) {
                    return false;
                }
            } else {
                cancelled = true;
                return false;
            }
        }
    }

    HXVideoSource* base = GetSource(cur);
    if (!ranged) {
        auto process = std::make_unique<HXProcessVideoSource>(this, NextId(), cur);
        if (!process->SetFilter(std::move(filter)) || !process->IsValid()) {
            return false;
        }
        const int index = AddSource(std::move(process));
        return AddActiveEntry(index, {}, false, 0, -1, kindBit);
    }
    // A range reaching outside the movie is refused, not clipped: with 100 frames, last may be at
    // most 99.
    const int32_t frames = base->GetMovieInfo()->frames;
    if (first < 0 || last >= frames) {
        return false;
    }
    auto process =
        std::make_unique<HXProcessVideoSource>(this, PeekId(), cur, first, last - first + 1);
    if (!process->SetFilter(std::move(filter)) || !process->IsValid()) {
        return false;
    }
    // Added before the edit source is filled, because the segments refer to it by this index.
    const int processed = AddSource(std::move(process));
    auto edit = std::make_unique<HXEditVideoSource>(this, NextId());
    for (int s = 0; s < base->GetStreamCount(); ++s) {
        bool added = true;
        // The filtered stream is pieced together from up to three segments. With 100 frames and
        // the range 10 to 19, frames 0 to 9 and 20 to 99 come from cur unshifted, and 10 to 19
        // come from the processed source shifted by -10, because that source counts its own frames
        // from 0. A piece before frame 0 or after the last frame would be empty and is left out.
        if (s == filtered) {
            added = (first == 0 || edit->AddSegment(s, s, 0, first - 1, 0, cur)) &&
                    edit->AddSegment(s, s, first, last, -first, processed) &&
                    (last >= frames - 1 || edit->AddSegment(s, s, last + 1, frames - 1, 0, cur));
        } else {
            // Streams the filter does not touch run through whole from cur, so they keep their
            // full length beside the filtered one.
            added = edit->AddSegment(s, s, 0, frames - 1, 0, cur);
        }
        if (!added) {
            return false;
        }
    }
    const int index = AddSource(std::move(edit));
    return AddActiveEntry(index, {}, false, first, last, kindBit);
}
