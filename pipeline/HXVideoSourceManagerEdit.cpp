// The cut-and-splice edits: each builds one edit source over the current source (and, for
// reverse and ping-pong, a reverse source) and makes it current.
#include <memory>

#include "HXEditVideoSource.h"
#include "HXReverseVideoSource.h"
#include "HXVideoSourceManager.h"

namespace {

// Both ends are inclusive, so the defaults 0 and -1 stand for an empty range.
struct StreamRange {
    int32_t first = 0;
    int32_t last = -1;
};

// A stream without info counts as outside the mask, so Delete and Crop treat it as one to keep.
bool InMask(const MRPSTREAMINFO* info, uint32_t mask) {
    return info != nullptr && (info->kind & mask) != 0;
}

bool GetRange(const HXVideoSourceManager& manager, int source, int stream, StreamRange& range) {
    return manager.GetFirstFrame(source, stream, range.first) &&
           manager.GetLastFrame(source, stream, range.last);
}

// The source an edit starts from, once the chain may change; null when there is none.
HXVideoSource* SourceToEdit(HXVideoSourceManager& manager) {
    // PrepareForChange must come first: the current source is only looked up once it has agreed to
    // the change.
    return manager.PrepareForChange() ? manager.GetCurrentSource() : nullptr;
}

// Adds the edit's source to the chain and makes it current, with its undo entry.
bool MakeCurrent(HXVideoSourceManager& manager, std::unique_ptr<HXVideoSource> edit, int32_t first,
                 int32_t last, uint32_t mask, std::string_view description) {
    // AddSource takes over ownership, so from here on the edit is reached by its index in the
    // chain.
    const int index = manager.AddSource(std::move(edit));
    return manager.AddActiveEntry(index, description, false, first, last, mask);
}

// Adds the reverse of frames first .. first + count - 1 of source `from` to the chain, under
// the id the edit over it will take next; its index, or -1 when it cannot be made.
int AddReversed(HXVideoSourceManager& manager, int from, uint32_t mask, int32_t first,
                int32_t count) {
    auto reverse = std::make_unique<HXReverseVideoSource>(&manager, manager.PeekId(), from, mask,
                                                          first, count);
    // Checked before the source is added, so a reverse that cannot be made leaves the chain as it
    // was.
    if (!reverse->IsValid()) {
        return -1;
    }
    return manager.AddSource(std::move(reverse));
}

} // namespace

// Builds the result in two passes: streams outside the mask are taken over whole, then masked
// streams are added with the gap closed. The result's streams are numbered afresh in that order,
// so they can move: with video 0, sound 1 and a video mask, sound becomes stream 0 and video
// stream 1.
bool HXVideoSourceManager::Delete(int32_t first, int32_t last, uint32_t mask,
                                  std::string_view description) {
    HXVideoSource* current = SourceToEdit(*this);
    if (current == nullptr || last < first) {
        return false;
    }
    const int cur = m_current;
    auto edit = std::make_unique<HXEditVideoSource>(this, NextId());
    int own = 0;
    for (int s = 0; s < current->GetStreamCount(); ++s) {
        if (InMask(current->GetStreamInfo(s), mask)) {
            continue;
        }
        StreamRange range;
        if (!GetRange(*this, cur, s, range) ||
            !edit->AddSegment(own, s, range.first, range.last, 0, cur)) {
            return false;
        }
        ++own;
    }
    for (int s = 0; s < current->GetStreamCount(); ++s) {
        if (!InMask(current->GetStreamInfo(s), mask)) {
            continue;
        }
        StreamRange range;
        if (!GetRange(*this, cur, s, range)) {
            return false;
        }
        bool added = false;
        if (range.first < first) {
            if (!edit->AddSegment(own, s, range.first, first - 1, 0, cur)) {
                return false;
            }
            added = true;
        }
        if (last < range.last) {
            // The tail moves up to start at `first`, and the offset is what turns a frame of the
            // edit into a frame of the source. Deleting 10 to 19 from frames 0 to 99 gives end 89
            // and offset 10, so edit frames 10 to 89 read source frames 20 to 99. The sums are
            // done in 64 bits so that they cannot overflow halfway.
            const int64_t end = int64_t{first} + (int64_t{range.last} - last) - 1;
            const int64_t offset = int64_t{last} - first + 1;
            if (!edit->AddSegment(own, s, first, static_cast<int32_t>(end),
                                  static_cast<int32_t>(offset), cur)) {
                return false;
            }
            added = true;
        }
        // A stream that lies wholly inside the deleted range gets no segment and no number, so the
        // numbering stays without gaps.
        if (added) {
            ++own;
        }
    }
    if (own == 0) {
        // Nothing would be left of the movie.
        return false;
    }
    return MakeCurrent(*this, std::move(edit), first, last, mask, description);
}

// Unlike Delete, this keeps every stream under its old number, and one stream that cannot be added
// makes the whole crop fail.
bool HXVideoSourceManager::Crop(int32_t first, int32_t last, uint32_t mask,
                                std::string_view description) {
    HXVideoSource* current = SourceToEdit(*this);
    if (current == nullptr || last < first) {
        return false;
    }
    const int cur = m_current;
    // The shift shared by all streams. If only masked streams exist, cropping to 10 to 19 gives
    // base 10 and the result starts at frame 0. If a stream outside the mask starts at 0, base is
    // 0 and the cropped frames stay at 10 to 19, still in step with it. A range that cannot be
    // read is passed over here, because the next loop asks again and gives up.
    int32_t base = first;
    for (int s = 0; s < current->GetStreamCount(); ++s) {
        StreamRange range;
        if (!InMask(current->GetStreamInfo(s), mask) && GetRange(*this, cur, s, range)) {
            base = std::min(base, range.first);
        }
    }
    auto edit = std::make_unique<HXEditVideoSource>(this, NextId());
    for (int s = 0; s < current->GetStreamCount(); ++s) {
        bool added = false;
        if (InMask(current->GetStreamInfo(s), mask)) {
            added = edit->AddSegment(s, s, first - base, last - base, base, cur);
        } else {
            StreamRange range;
            // Streams outside the mask run on to their own last frame; only the common shift
            // applies to them.
            added = GetRange(*this, cur, s, range) &&
                    edit->AddSegment(s, s, 0, range.last - base, base, cur);
        }
        if (!added) {
            return false;
        }
    }
    return MakeCurrent(*this, std::move(edit), first, last, mask, description);
}

bool HXVideoSourceManager::Reverse(int32_t first, int32_t last, uint32_t mask,
                                   std::string_view description) {
    HXVideoSource* current = SourceToEdit(*this);
    if (current == nullptr) {
        return false;
    }
    const int cur = m_current;
    // An empty range means the whole movie. The reverse source then becomes current itself,
    // without an edit over it, and so takes a new id of its own.
    if (last < first) {
        auto reverse = std::make_unique<HXReverseVideoSource>(this, NextId(), cur, mask, 0);
        if (!reverse->IsValid()) {
            return false;
        }
        return MakeCurrent(*this, std::move(reverse), 0, -1, mask, description);
    }
    const int32_t frames = current->GetMovieInfo()->frames;
    if (first < 0 || last >= frames) {
        return false;
    }
    const int reversed = AddReversed(*this, cur, mask, first, last - first + 1);
    if (reversed < 0) {
        return false;
    }
    // Must follow AddReversed, which peeked at this id for the reverse source; taking it earlier
    // would give the two different ids.
    auto edit = std::make_unique<HXEditVideoSource>(this, NextId());
    for (int s = 0; s < current->GetStreamCount(); ++s) {
        // Reversing 10 to 19 of 100 frames gives 0 to 9 from the current source, 10 to 19 with
        // offset -10 from frames 0 to 9 of the reverse source, and 20 to 99 from the current
        // source again. The outer pieces are left out when they would be empty. All streams are
        // cut this way, since the mask has already gone to the reverse source.
        if ((first > 0 && !edit->AddSegment(s, s, 0, first - 1, 0, cur)) ||
            !edit->AddSegment(s, s, first, last, -first, reversed) ||
            (last < frames - 1 && !edit->AddSegment(s, s, last + 1, frames - 1, 0, cur))) {
            return false;
        }
    }
    return MakeCurrent(*this, std::move(edit), first, last, mask, description);
}

bool HXVideoSourceManager::PingPong(int32_t first, int32_t last, uint32_t mask,
                                    std::string_view description) {
    HXVideoSource* current = SourceToEdit(*this);
    if (current == nullptr) {
        return false;
    }
    const int cur = m_current;
    const int32_t frames = current->GetMovieInfo()->frames;
    // An empty range stands for the whole movie. Only `first` 0 gets through the check below, as a
    // larger one puts `last` past the end.
    if (last < first) {
        last = first + frames - 1;
    }
    const int32_t count = last - first + 1;
    // The movie grows by `count` frames, so the new length is added up in 64 bits and must be
    // accepted before anything is built.
    if (first < 0 || count < 1 || last >= frames || !AcceptFrameCount(int64_t{frames} + count)) {
        return false;
    }
    const int reversed = AddReversed(*this, cur, mask, first, count);
    if (reversed < 0) {
        return false;
    }
    auto edit = std::make_unique<HXEditVideoSource>(this, NextId());
    for (int s = 0; s < current->GetStreamCount(); ++s) {
        // With 100 frames and the range 10 to 19, edit frames 0 to 19 are the original ones, 20 to
        // 29 read frames 0 to 9 of the reverse source (offset -20), and 30 to 109 read the
        // original 20 to 99 (offset -10). Frame 19 therefore plays twice in a row at the turning
        // point.
        if ((first > 0 && !edit->AddSegment(s, s, 0, first - 1, 0, cur)) ||
            !edit->AddSegment(s, s, first, last, 0, cur) ||
            !edit->AddSegment(s, s, last + 1, last + count, -(last + 1), reversed) ||
            (frames > last + 1 &&
             !edit->AddSegment(s, s, last + count + 1, frames + count - 1, -count, cur))) {
            return false;
        }
    }
    return MakeCurrent(*this, std::move(edit), first, last, mask, description);
}
