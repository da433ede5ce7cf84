/*
 * Inserts a media file into the current movie, or puts it in place of a range, by building an edit
 * source that points at frames of other sources. Splice opens the file and matches the frame
 * rates, moves the chosen range to the new rate, lists segments for the streams, and makes the
 * edit from them. Record then enters the edit as the active one, but only if the outcome is Done.
 * The order matters: frame numbers hold only for the converted movie, so ranges are checked after
 * the rate conversion. An early return leaves the current entry as it was, though sources may
 * already have been added to the manager.
 */
#include "HXSplice.h"

#include <algorithm>
#include <vector>

#include "HXEditVideoSource.h"
#include "HXImportFilter.h"
#include "HXImportVideoSource.h"
#include "HXReconcile.h"
#include "HXVideoSourceManager.h"

namespace {

// Frame numbers are worked out in 64 bits and checked against the 32-bit range before use.
struct Segment {
    int stream;
    int sourceStream;
    // Frames of the edit, with last included.
    int64_t first;
    int64_t last;
    // Added to an edit frame to get the source frame: a file placed at frame 10 has offset -10, so
    // edit frame 10 shows its frame 0.
    int64_t offset;
    int source;
};

// Where the file's frames go: before `first` (inserting), or over first..last (replacing).
struct SpliceRange {
    int32_t first;
    // Last frame replaced, itself included. Unused when inserting; when replacing, a value below
    // first stands for the whole movie.
    int32_t last;
    bool replacing;
};

// What a splice made, and where its frames went.
struct SpliceResult {
    int edit = -1;
    int32_t first = 0;
    int32_t count = 0;
    uint32_t kinds = 0;
};

// The frame of the converted movie `after` that shows the moment frame `frame` of `before`
// showed, when converting its rate changed the number of frames.
int32_t RetimedFrame(const HXVideoSourceManager& manager, int before, int after, int32_t frame) {
    const MRPMOVIEINFO* from = manager.GetMovieInfo(before);
    const MRPMOVIEINFO* to = manager.GetMovieInfo(after);
    // Without a change in length or without two usable rates the frame number stands; the test for
    // 0 also guards the division below.
    if (from == nullptr || to == nullptr || from->frames == to->frames ||
        from->frameDuration == MRP_NO_FRAME_RATE || to->frameDuration == MRP_NO_FRAME_RATE ||
        to->frameDuration == 0) {
        return frame;
    }
    const int64_t moment = int64_t{frame} * from->frameDuration;
    // Half a new frame is added to round to the nearest one: frame 10 at duration 100 is moment
    // 1000, and at duration 60 (1000 + 30) / 60 gives 17. The upper limit is frames and not frames
    // - 1, because an insertion point or range end may lie just past the last frame.
    const int64_t moved = (moment + to->frameDuration / 2) / to->frameDuration;
    return static_cast<int32_t>(std::clamp<int64_t>(moved, 0, to->frames));
}

// The point the user chose stays at the same moment when the movie itself was converted to the
// file's rate.
void Retime(const HXVideoSourceManager& manager, int unconverted, int existing,
            SpliceRange& range) {
    // An equal index means the movie was not converted. A reversed range must stay as it is,
    // because Splice still has to recognise it as the whole movie.
    if (existing == unconverted || (range.replacing && range.last < range.first)) {
        return;
    }
    // Converts the frame after the range, so the whole of its last frame is covered. Going from
    // duration 100 to 50, 10..19 gives end 40 and first 20, hence 20..39.
    const int32_t end =
        range.replacing ? RetimedFrame(manager, unconverted, existing, range.last + 1) : 0;
    range.first = RetimedFrame(manager, unconverted, existing, range.first);
    if (range.replacing) {
        // Keeps at least one frame when a short range shrinks to nothing at a slower rate.
        range.last = std::max(range.first, end - 1);
    }
}

// The segments of the existing stream i around the file's stream, both reconciled.
void AddAroundSegments(std::vector<Segment>& segments, const SpliceRange& range, int64_t n, int i,
                       int ex, int exStream, int nw, int nwStream, int32_t f0, int32_t l0) {
    // Example: 3 frames inserted at 5 into 0..9 give 0..4 with offset 0, the file at 5..7 with
    // offset -5, and the rest at 8..12 with offset -3.
    const int64_t first = range.first;
    if (f0 < first) {
        segments.push_back({i, exStream, f0, first - 1, 0, ex});
    }
    segments.push_back({i, nwStream, first, first + n - 1, -first, nw});
    if (!range.replacing) {
        // Inserting right after the last frame leaves no tail.
        if (first <= l0) {
            segments.push_back({i, exStream, first + n, l0 + n, -n, ex});
        }
        return;
    }
    // How far the tail moves: replacing 2..4 by 5 frames gives 2 + 5 - 4 - 1 = 2, so old frame 5
    // lands on 7. With a file of 1 frame it is -2, and frame 5 lands on 3.
    const int64_t shift = first + n - range.last - 1;
    if (range.last < l0) {
        segments.push_back({i, exStream, range.last + 1 + shift, l0 + shift, -shift, ex});
    }
}

// Phase 1: the file as a source of the manager, at the existing movie's frame rate.
HXOutcome OpenAtRate(HXVideoSourceManager& manager, const HXReconcileContext& context,
                     uint32_t mask, std::unique_ptr<HXImportFilter> filter, int& existing,
                     int& added) {
    if (!filter || !manager.PrepareForChange()) {
        return HXOutcome::Failed;
    }
    auto imported =
        std::make_unique<HXImportVideoSource>(&manager, manager.PeekId(), std::move(filter));
    if (!imported->IsValid()) {
        return HXOutcome::Failed;
    }
    added = manager.AddSource(std::move(imported));
    // Starts as the current movie; the rate step may put a converted source's index in its place,
    // or in that of added.
    existing = manager.GetCurrentIndex();
    if (added < 0 || existing < 0) {
        return HXOutcome::Failed;
    }
    return ReconcileFrameRate(manager, context, existing, added, mask);
}

// Phase 2: the segments of every stream of the file in the mask, each reconciled with the
// existing stream of its kind or added as a new stream. done marks the existing streams used.
HXOutcome SpliceFileStreams(HXVideoSourceManager& manager, const HXReconcileContext& context,
                            uint32_t mask, int existing, int added, const SpliceRange& range,
                            int64_t n, std::vector<Segment>& segments, std::vector<bool>& done,
                            uint32_t& kinds) {
    // Streams of a kind the movie lacks are numbered after its own.
    int nextStream = manager.GetSource(existing)->GetStreamCount();
    for (int j = 0; j < manager.GetSource(added)->GetStreamCount(); ++j) {
        const MRPSTREAMINFO* info = manager.GetStreamInfo(added, j);
        if (info == nullptr || (info->kind & mask) == 0) {
            continue;
        }
        kinds |= info->kind;
        const int i = manager.FindStream(existing, info->kind);
        if (i < 0) {
            if (nextStream >= kStreamSlots) {
                return HXOutcome::Failed;
            }
            // A new stream covers only the file's own frames, from range.first on, with nothing
            // before or after.
            segments.push_back(
                {nextStream++, j, range.first, range.first + n - 1, -int64_t{range.first}, added});
            continue;
        }
        // Fresh copies for this stream, since reconciling may replace them with converted sources.
        // The next stream must start again from the unconverted pair.
        int ex = existing;
        int exStream = i;
        int nw = added;
        int nwStream = j;
        const MRPSTREAMINFO* existingInfo = manager.GetStreamInfo(existing, i);
        const HXOutcome reconciled =
            info->kind == MRP_STREAM_VIDEO
                ? ReconcileVideo(manager, context, existingInfo, info, nw, nwStream, ex, exStream)
                : ReconcileSound(manager, context, existingInfo, info, nw, nwStream, ex, exStream);
        if (reconciled != HXOutcome::Done) {
            return reconciled;
        }
        int32_t f0 = 0;
        int32_t l0 = -1;
        // Asked of ex after reconciling, so the limits belong to the source the segments will
        // name.
        if (!manager.GetFirstFrame(ex, exStream, f0) || !manager.GetLastFrame(ex, exStream, l0)) {
            return HXOutcome::Failed;
        }
        AddAroundSegments(segments, range, n, i, ex, exStream, nw, nwStream, f0, l0);
        done[static_cast<std::size_t>(i)] = true;
    }
    // No kind collected means that the file has no stream the mask asks for.
    return kinds != 0 ? HXOutcome::Done : HXOutcome::Failed;
}

// Phase 3: the existing streams the file has no stream for, unchanged.
bool KeepOtherStreams(HXVideoSourceManager& manager, int existing, std::vector<Segment>& segments,
                      const std::vector<bool>& done) {
    const int count = manager.GetSource(existing)->GetStreamCount();
    // The second limit keeps i within done, which has kStreamSlots entries.
    for (int i = 0; i < count && i < kStreamSlots; ++i) {
        int32_t f0 = 0;
        int32_t l0 = -1;
        if (done[static_cast<std::size_t>(i)]) {
            continue;
        }
        if (!manager.GetFirstFrame(existing, i, f0) || !manager.GetLastFrame(existing, i, l0)) {
            return false;
        }
        // These streams keep their own frame numbers and do not shift with the splice; an empty
        // one gets no segment.
        if (f0 <= l0) {
            segments.push_back({i, i, f0, l0, 0, existing});
        }
    }
    return true;
}

// Phase 4: the edit source of the segments; its index, or -1.
int MakeEdit(HXVideoSourceManager& manager, std::vector<Segment>& segments) {
    // The edit source takes its streams in order.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& a, const Segment& b) { return a.stream < b.stream; });
    auto edit = std::make_unique<HXEditVideoSource>(&manager, manager.NextId());
    // The sort is stable, so within a stream the part before, the file and the part after stay in
    // the order they were listed.
    for (const Segment& s : segments) {
        // The narrowing casts rely on Splice having passed the highest end frame to
        // AcceptFrameCount beforehand.
        if (!edit->AddSegment(s.stream, s.sourceStream, static_cast<int32_t>(s.first),
                              static_cast<int32_t>(s.last), static_cast<int32_t>(s.offset),
                              s.source)) {
            return -1;
        }
    }
    return manager.AddSource(std::move(edit));
}

HXOutcome Splice(HXVideoSourceManager& manager, const HXReconcileContext& context, uint32_t mask,
                 std::unique_ptr<HXImportFilter> filter, SpliceRange range, SpliceResult& result) {
    int existing = -1;
    int added = -1;
    const HXOutcome opened = OpenAtRate(manager, context, mask, std::move(filter), existing, added);
    if (opened != HXOutcome::Done) {
        return opened;
    }
    // The manager's current index still names the movie before conversion, while existing may name
    // the converted one; comparing the two shows whether the range must move.
    Retime(manager, manager.GetCurrentIndex(), existing, range);
    const MRPMOVIEINFO* existingMovie = manager.GetMovieInfo(existing);
    const MRPMOVIEINFO* addedMovie = manager.GetMovieInfo(added);
    if (existingMovie == nullptr || addedMovie == nullptr || addedMovie->frames <= 0) {
        return HXOutcome::Failed;
    }
    const int32_t n = addedMovie->frames;
    // The whole movie, written out only now because its length may have changed with the rate. An
    // empty movie gives 0..-1, which the next test rejects.
    if (range.replacing && range.last < range.first) {
        range.first = 0;
        range.last = existingMovie->frames - 1;
    }
    // Inserting may name the frame just past the end, which appends; a replaced range must lie
    // wholly inside the movie.
    if (range.first < 0 || range.first > existingMovie->frames ||
        (range.replacing && (range.last < range.first || range.last >= existingMovie->frames))) {
        return HXOutcome::Failed;
    }
    std::vector<Segment> segments;
    std::vector<bool> done(static_cast<std::size_t>(kStreamSlots), false);
    const HXOutcome spliced = SpliceFileStreams(manager, context, mask, existing, added, range, n,
                                                segments, done, result.kinds);
    if (spliced != HXOutcome::Done) {
        return spliced;
    }
    if (!KeepOtherStreams(manager, existing, segments, done)) {
        return HXOutcome::Failed;
    }
    // One past the highest frame of any segment, so a longer stream that the file did not touch
    // counts as well.
    int64_t end = 0;
    for (const Segment& segment : segments) {
        end = std::max(end, segment.last + 1);
    }
    if (!manager.AcceptFrameCount(end)) {
        // Already explained to the user; nothing more is said.
        return HXOutcome::Cancelled;
    }
    result.edit = MakeEdit(manager, segments);
    result.first = range.first;
    result.count = n;
    return result.edit >= 0 ? HXOutcome::Done : HXOutcome::Failed;
}

HXOutcome Record(HXVideoSourceManager& manager, HXOutcome outcome, const SpliceResult& result,
                 std::string_view description) {
    if (outcome != HXOutcome::Done) {
        return outcome;
    }
    // The range is passed as first and first + count, one past the last new frame: 3 frames at 5
    // give 5 and 8.
    return manager.AddActiveEntry(result.edit, description, false, result.first,
                                  result.first + result.count, result.kinds)
               ? HXOutcome::Done
               : HXOutcome::Failed;
}

} // namespace

HXOutcome InsertFile(HXVideoSourceManager& manager, const HXReconcileContext& context,
                     uint32_t mask, std::unique_ptr<HXImportFilter> filter, int32_t at,
                     std::string_view description) {
    SpliceResult result;
    const HXOutcome outcome =
        Splice(manager, context, mask, std::move(filter), {at, -1, false}, result);
    return Record(manager, outcome, result, description);
}

HXOutcome ReplaceRange(HXVideoSourceManager& manager, const HXReconcileContext& context,
                       uint32_t mask, std::unique_ptr<HXImportFilter> filter, int32_t first,
                       int32_t last, std::string_view description) {
    // A reversed range becomes 0, -1, the mark for the whole movie that Retime leaves alone and
    // Splice expands.
    if (last < first) {
        first = 0;
        last = -1;
    }
    SpliceResult result;
    const HXOutcome outcome =
        Splice(manager, context, mask, std::move(filter), {first, last, true}, result);
    return Record(manager, outcome, result, description);
}
