// Splicing a second movie into the current one, after reconciling rate, depth, palette, size
// and sound format. Kept with the document because the conversions need filter classes and
// the questions need the document's dialogs.
#include <algorithm>
#include <cstring>
#include <vector>

#include "HXDocumentDialogs.h"
#include "HXDocumentStrings.h"
#include "HXEditVideoSource.h"
#include "HXFilterDialogs.h"
#include "HXFilterRegistry.h"
#include "HXImportFilter.h"
#include "HXImportVideoSource.h"
#include "HXReconcileConversions.h"
#include "HXReconcileHost.h"
#include "HXStreamInfo.h"
#include "HXUserInterface.h"
#include "HXVideoSourceManager.h"
#include "HXVideoSourceManagerFilter.h"

namespace {

int64_t DurationOf(const HXVideoSourceManager& manager, int index) {
    // Gives -1 both when the source has no movie info and when the movie has no frame rate, so
    // callers test one value for "no rate to convert to".
    const MRPMOVIEINFO* movie = manager.GetMovieInfo(index);
    if (movie == nullptr || movie->frameDuration == MRP_NO_FRAME_RATE) {
        return -1;
    }
    return movie->frameDuration;
}

// The first stream of `kind` of the source; -1 when none.
int FindStream(const HXVideoSourceManager& manager, int index, uint32_t kind) {
    // A null source skips the loop and gives -1, the same answer as a source without a stream of
    // that kind.
    const HXVideoSource* source = manager.GetSource(index);
    for (int s = 0; source != nullptr && s < source->GetStreamCount(); ++s) {
        const MRPSTREAMINFO* info = manager.GetStreamInfo(index, s);
        if (info != nullptr && info->kind == kind) {
            return s;
        }
    }
    return -1;
}

std::string SizeText(const MRPBITMAPINFOHEADER& header) {
    return "(" + std::to_string(header.biWidth) + " x " + std::to_string(header.biHeight) + ")";
}

bool AskYesNo(std::string_view text) {
    return GetUserInterface().MessageBox(text, HXButtons::YesNo, HXMessageIcon::Question) ==
           HXAnswer::Yes;
}

// One run of frames of the edit source. Frame f of `stream`, for f from first to last, is read
// from frame f + offset of `sourceStream` in the source with index `source`. With first 10 and
// offset -10, frame 10 shows frame 0 of that source. Splice fills these by position, so the order
// of the fields matters.
struct Segment {
    int stream;
    int sourceStream;
    int32_t first;
    int32_t last;
    int32_t offset;
    int source;
};

} // namespace

// Brings both movies to one frame rate by converting one of them, and asks only when both have
// video and a rate. A false result with cancelled set means that the user gave up; without it the
// conversion was impossible. Splice calls this before it reads any frame count.
bool HXVideoSourceManager::ReconcileFrameRate(int& existing, int& added, uint32_t mask,
                                              std::string_view /*description*/, bool& cancelled) {
    const int64_t dE = DurationOf(*this, existing);
    const int64_t dN = DurationOf(*this, added);
    // Two movies without a rate both give -1 and pass here as equal, so below this point at most
    // one side lacks a rate.
    if (dE == dN) {
        return true;
    }
    const bool newHasVideo = FindStream(*this, added, MRP_STREAM_VIDEO) >= 0;
    const bool existingHasVideo = FindStream(*this, existing, MRP_STREAM_VIDEO) >= 0;
    // The duration test turns down the -1 of DurationOf before the cast, which would otherwise
    // make it a huge unsigned duration.
    auto convert = [this](int& side, int64_t duration, bool drop) {
        return duration > 0 && MakeFrameRateConversion(side, static_cast<uint32_t>(duration), drop);
    };
    // When no video is taken from the file, the current movie's rate stands and the file is
    // converted to it without a question. If the current movie has no rate, the conversion is
    // refused and the splice fails.
    if ((mask & kMaskVideo) == 0 || !newHasVideo) {
        return convert(added, dE, true);
    }
    // A current movie without video gives way to the rate of the incoming video. If the file has
    // no rate, the durations can only differ because the current movie has one, so the file takes
    // that.
    if (!existingHasVideo) {
        return dN != -1 ? convert(existing, dN, true) : convert(added, dE, true);
    }
    if (dE != -1 && dN != -1) {
        // Without a host there is nobody to ask, which counts as a cancel and not as a failure.
        HXReconcileHost* host = FindReconcileHost(*this);
        HXFrameRateChoice choice;
        if (host == nullptr || !host->GetDialogs().AskFrameRate(
                                   static_cast<uint32_t>(dE), static_cast<uint32_t>(dN), choice)) {
            cancelled = true;
            return false;
        }
        return choice.keepExisting ? convert(added, dE, choice.dropDuplicate)
                                   : convert(existing, dN, choice.dropDuplicate);
    }
    // Exactly one side has a rate here, and the side without one is converted to it.
    return dE != -1 ? convert(added, dE, false) : convert(existing, dN, false);
}

// Makes two video streams alike in depth, then palette, then size, asking which side gives way. A
// conversion puts its result in the index of the side it changed, so on success the caller must
// read from the returned indices. The stream numbers stay as they are, so the conversions must
// keep video at the same stream number. On failure an index may already have moved, and the caller
// must drop both.
bool HXVideoSourceManager::ReconcileVideo(const MRPSTREAMINFO* existingInfo,
                                          const MRPSTREAMINFO* newInfo, int& newIndex,
                                          int& newStream, int& existingIndex, int& existingStream,
                                          std::string_view /*description*/, bool& cancelled) {
    const MRPBITMAPINFOHEADER* eh = StreamInfoImageHeader(existingInfo);
    const MRPBITMAPINFOHEADER* nh = StreamInfoImageHeader(newInfo);
    if (eh == nullptr || nh == nullptr) {
        return false;
    }
    HXReconcileHost* host = FindReconcileHost(*this);
    // In the export form newInfo is only a wanted format with no source behind it. Then the
    // current movie alone can be converted, so the questions are yes or no and not a choice of
    // sides.
    const bool exportForm = newIndex == -1;
    // Copies: the descriptions belong to sources that conversions do not change, but the
    // wanted format of the export form belongs to the caller.
    HXStreamInfoPtr existing = ::CopyStreamInfo(existingInfo);
    HXStreamInfoPtr added = ::CopyStreamInfo(newInfo);
    // Reads the descriptions again after a conversion, because the indices now name other sources
    // and the size step must see their headers. The wanted format of the export form has no source
    // to be read from and stays as copied.
    auto refresh = [&]() {
        existing = ::CopyStreamInfo(GetStreamInfo(existingIndex, existingStream));
        if (!exportForm) {
            added = ::CopyStreamInfo(GetStreamInfo(newIndex, newStream));
        }
        return existing && added && StreamInfoImageHeader(existing.get()) != nullptr &&
               StreamInfoImageHeader(added.get()) != nullptr;
    };
    // Takes the index a conversion returned, where a negative one means failure. The side changes
    // only on success, so calls joined with && each start from the result of the one before.
    auto replace = [](int& side, int made) {
        if (made < 0) {
            return false;
        }
        side = made;
        return true;
    };
    const int eBits = eh->biBitCount;
    const int nBits = nh->biBitCount;
    if (eBits != nBits) {
        bool done = false;
        if (exportForm) {
            // A wanted depth other than 8 bits leads to true colour, in the question as well as in
            // the conversion.
            const bool toEight = nBits == 8;
            if (!AskYesNo(toEight ? HXDocumentText::kConvertTo256
                                  : HXDocumentText::kConvertToTrueColour)) {
                cancelled = true;
                return false;
            }
            // No palette is handed over here, unlike below, where the reduced movie must match the
            // colours of the other one.
            done =
                toEight
                    ? replace(existingIndex, HXReconcile::To256Colours(*this, host, existingIndex,
                                                                       nullptr, 0, cancelled))
                    : replace(existingIndex, HXReconcile::ToTrueColour(*this, host, existingIndex));
        } else {
            const HXQueryChoice choice =
                host != nullptr ? host->GetDialogs().AskColourDepth(ColourDepthName(eBits),
                                                                    ColourDepthName(nBits))
                                : HXQueryChoice::Cancel;
            if (choice == HXQueryChoice::Cancel) {
                cancelled = true;
                return false;
            }
            if (choice == HXQueryChoice::Existing) {
                // The file follows the current movie. If that has 8 bits and the file 24, the file
                // is reduced to the current movie's own palette, so the two share one palette
                // afterwards and the palette step below is not needed.
                done = eBits == 8
                           ? replace(newIndex,
                                     HXReconcile::To256Colours(
                                         *this, host, newIndex, StreamInfoColours(existing.get()),
                                         HXReconcile::PaletteEntries(existing.get()), cancelled))
                           : replace(newIndex, HXReconcile::ToTrueColour(*this, host, newIndex));
            } else {
                done = eBits == 24
                           ? replace(existingIndex,
                                     HXReconcile::To256Colours(
                                         *this, host, existingIndex, StreamInfoColours(added.get()),
                                         HXReconcile::PaletteEntries(added.get()), cancelled))
                           : replace(existingIndex,
                                     HXReconcile::ToTrueColour(*this, host, existingIndex));
            }
        }
        // The refresh has to come after the conversion and before the size comparison, which works
        // on the copies.
        if (!done || !refresh()) {
            return false;
        }
    } else if (!exportForm && eBits == 8 &&
               !HXReconcile::SamePalette(existing.get(), added.get())) {
        const HXQueryChoice choice =
            host != nullptr ? host->GetDialogs().AskPalette() : HXQueryChoice::Cancel;
        // A missing host ends here too, since it was given the Cancel answer above.
        if (choice == HXQueryChoice::Cancel) {
            cancelled = true;
            return false;
        }
        // Through true colour to the other movie's palette, or both to true colour.
        auto toPalette = [&](int& side, const MRPSTREAMINFO* palette) {
            HXStreamInfoPtr colours = ::CopyStreamInfo(palette);
            // The order matters: the first step moves side to the true colour source, and the
            // second reads side again and reduces that source. If either fails, the whole
            // reconciliation fails.
            return replace(side, HXReconcile::ToTrueColour(*this, host, side)) &&
                   replace(side, HXReconcile::To256Colours(
                                     *this, host, side, StreamInfoColours(colours.get()),
                                     HXReconcile::PaletteEntries(colours.get()), cancelled));
        };
        bool done = false;
        if (choice == HXQueryChoice::Existing) {
            done = toPalette(newIndex, existing.get());
        } else if (choice == HXQueryChoice::New) {
            done = toPalette(existingIndex, added.get());
        } else {
            // The remaining answer keeps neither palette: both movies lose theirs, and so no
            // longer differ in it.
            done = replace(newIndex, HXReconcile::ToTrueColour(*this, host, newIndex)) &&
                   replace(existingIndex, HXReconcile::ToTrueColour(*this, host, existingIndex));
        }
        if (!done || !refresh()) {
            return false;
        }
    }

    // These come from the refreshed copies. The headers read at the start describe the movies
    // before any conversion and must not be used from here on.
    const MRPBITMAPINFOHEADER& e = *StreamInfoImageHeader(existing.get());
    const MRPBITMAPINFOHEADER& n = *StreamInfoImageHeader(added.get());
    if (e.biWidth == n.biWidth && e.biHeight == n.biHeight) {
        return true;
    }
    if (exportForm) {
        // The text must hold two %d marks, width first. For 320 x 240 the first search puts in 320
        // and the second finds the mark that is left and puts in 240. If a mark were missing, find
        // would give npos and replace would throw.
        std::string question = HXDocumentText::kResizeTo;
        question.replace(question.find("%d"), 2, std::to_string(n.biWidth));
        question.replace(question.find("%d"), 2, std::to_string(n.biHeight));
        if (!AskYesNo(question)) {
            cancelled = true;
            return false;
        }
        return replace(existingIndex,
                       HXReconcile::Resize(*this, host, existingIndex, n.biWidth, n.biHeight));
    }
    int resample = e.biBitCount == 8 ? -1 : 1;
    const HXQueryChoice choice =
        host != nullptr ? host->GetDialogs().AskResize(SizeText(e), SizeText(n), resample)
                        : HXQueryChoice::Cancel;
    if (choice == HXQueryChoice::Cancel) {
        cancelled = true;
        return false;
    }
    if (choice == HXQueryChoice::New) {
        return replace(existingIndex,
                       HXReconcile::Resize(*this, host, existingIndex, n.biWidth, n.biHeight));
    }
    // The remaining answer keeps the current movie's size, so the file is resized to it.
    return replace(newIndex, HXReconcile::Resize(*this, host, newIndex, e.biWidth, e.biHeight));
}

// Makes two sound streams alike in format, or leaves them when they already are. Unlike the video
// counterpart it also changes the stream number of the converted side, so the caller must take
// back both index and stream.
bool HXVideoSourceManager::ReconcileSound(const MRPSTREAMINFO* existingInfo,
                                          const MRPSTREAMINFO* newInfo, int& newIndex,
                                          int& newStream, int& existingIndex, int& existingStream,
                                          std::string_view /*description*/, bool& cancelled) {
    const MRPWAVEFORMATEX* e = StreamInfoSoundFormat(existingInfo);
    const MRPWAVEFORMATEX* n = StreamInfoSoundFormat(newInfo);
    if (e == nullptr || n == nullptr) {
        return false;
    }
    // Only the significant bytes are compared, so what follows them in either record does not
    // count as a difference.
    const std::size_t size = SoundFormatSignificantSize(*e);
    // Both records must be long enough to hold the bytes before memcmp reads them. A record that
    // is too short counts as different and leads to the question.
    const bool fits = MRP_STREAMINFO_FORMAT_OFFSET + size <= MRPStreamInfoLength(existingInfo) &&
                      MRP_STREAMINFO_FORMAT_OFFSET + size <= MRPStreamInfoLength(newInfo);
    if (fits && size == SoundFormatSignificantSize(*n) && std::memcmp(e, n, size) == 0) {
        return true;
    }
    HXReconcileHost* host = FindReconcileHost(*this);
    const HXQueryChoice choice =
        host != nullptr
            ? host->GetDialogs().AskAudioFormat(HXReconcile::SoundFormatName(existingInfo),
                                                HXReconcile::SoundFormatName(newInfo))
            : HXQueryChoice::Cancel;
    if (choice == HXQueryChoice::Cancel) {
        cancelled = true;
        return false;
    }
    if (choice == HXQueryChoice::Existing) {
        const int made = HXReconcile::ConvertSound(*this, newIndex, newStream, existingInfo);
        if (made < 0) {
            return false;
        }
        newIndex = made;
        // The converted sound is addressed as stream 0 of its new source. If it was stream 1 of
        // the file, keeping 1 would point Splice at the wrong place.
        newStream = 0;
        return true;
    }
    const int made = HXReconcile::ConvertSound(*this, existingIndex, existingStream, newInfo);
    if (made < 0) {
        return false;
    }
    existingIndex = made;
    existingStream = 0;
    return true;
}

namespace {

// Insert (replaceLast < 0 and first = the insertion point) or replace first..replaceLast.
bool Splice(HXVideoSourceManager& manager, uint32_t mask, std::unique_ptr<HXImportFilter> filter,
            int32_t first, int32_t last, bool replacing, std::string_view description,
            bool& cancelled, int& existingOut, int& editOut, int32_t& countOut, uint32_t& kinds) {
    // Cleared first, so that a false result with cancelled still unset means a failure and not the
    // user's choice.
    cancelled = false;
    if (!filter || !manager.PrepareForChange()) {
        return false;
    }
    auto imported =
        std::make_unique<HXImportVideoSource>(&manager, manager.PeekId(), std::move(filter));
    if (!imported->IsValid()) {
        return false;
    }
    int added = manager.AddSource(std::move(imported));
    int existing = manager.GetCurrentIndex();
    if (added < 0 || existing < 0) {
        return false;
    }
    // The rate comes first because its conversion can change the indices and the number of frames,
    // and everything below counts in frames.
    if (!manager.ReconcileFrameRate(existing, added, mask, description, cancelled)) {
        return false;
    }
    const MRPMOVIEINFO* existingMovie = manager.GetMovieInfo(existing);
    const MRPMOVIEINFO* addedMovie = manager.GetMovieInfo(added);
    if (existingMovie == nullptr || addedMovie == nullptr || addedMovie->frames <= 0) {
        return false;
    }
    const int32_t n = addedMovie->frames;
    // An empty range stands for the whole movie: with 100 frames it becomes 0 to 99. A movie
    // without frames gives last = -1 and is refused by the next check.
    if (replacing && last < first) {
        first = 0;
        last = existingMovie->frames - 1;
    }
    // An insertion point equal to the frame count is allowed and appends the file. A replaced
    // range must lie wholly within the movie.
    if (first < 0 || first > existingMovie->frames ||
        (replacing && (last < first || last >= existingMovie->frames))) {
        return false;
    }

    std::vector<Segment> segments;
    std::vector<bool> done(static_cast<std::size_t>(kStreamSlots), false);
    HXVideoSource* addedSource = manager.GetSource(added);
    HXVideoSource* existingSource = manager.GetSource(existing);
    // Streams that only the file has are numbered after the existing ones. A current movie with
    // one video stream gets the file's sound as stream 1.
    int nextStream = existingSource->GetStreamCount();
    kinds = 0;
    for (int j = 0; j < addedSource->GetStreamCount(); ++j) {
        const MRPSTREAMINFO* info = manager.GetStreamInfo(added, j);
        if (info == nullptr || (info->kind & mask) == 0) {
            continue;
        }
        const int i = FindStream(manager, existing, info->kind);
        if (i < 0) {
            if (nextStream >= kStreamSlots) {
                return false;
            }
            // The offset -first makes frame `first` of the new movie read frame 0 of the file.
            // There is nothing before or after, as the current movie has no such stream.
            segments.push_back({nextStream++, j, first, first + n - 1, -first, added});
            kinds |= info->kind;
            continue;
        }
        kinds |= info->kind;
        // Each stream works on its own copies of the indices. Converting the video must not
        // redirect the sound, which is still read from the sources it had before.
        int ex = existing;
        int exStream = i;
        int nw = added;
        int nwStream = j;
        const MRPSTREAMINFO* existingInfo = manager.GetStreamInfo(existing, i);
        const bool reconciled = info->kind == MRP_STREAM_VIDEO
                                    ? manager.ReconcileVideo(existingInfo, info, nw, nwStream, ex,
                                                             exStream, description, cancelled)
                                    : manager.ReconcileSound(existingInfo, info, nw, nwStream, ex,
                                                             exStream, description, cancelled);
        if (!reconciled) {
            return false;
        }
        // The range is taken from the source that is really used, after its conversion, and for
        // this stream alone.
        int32_t f0 = 0;
        int32_t l0 = -1;
        if (!manager.GetFirstFrame(ex, exStream, f0) || !manager.GetLastFrame(ex, exStream, l0)) {
            return false;
        }
        if (f0 < first) {
            segments.push_back({i, exStream, f0, first - 1, 0, ex});
        }
        // Inserting 5 frames at 10 into frames 0 to 99 gives three runs: 0 to 9 unchanged, 10 to
        // 14 from the file with offset -10, and 15 to 104 with offset -5, so that frame 15 reads
        // the old frame 10.
        segments.push_back({i, nwStream, first, first + n - 1, -first, nw});
        if (!replacing) {
            if (first <= l0) {
                segments.push_back({i, exStream, first + n, l0 + n, -n, ex});
            }
        } else {
            // The shift is the new length less the replaced length. Replacing 10 to 19 by 4 frames
            // gives 10 + 4 - 19 - 1 = -6: the old frames 20 to 99 become 14 to 93, and offset 6
            // leads frame 14 back to 20.
            const int32_t shift = first + n - last - 1;
            if (last < l0) {
                segments.push_back({i, exStream, last + 1 + shift, l0 + shift, -shift, ex});
            }
        }
        done[static_cast<std::size_t>(i)] = true;
    }
    // The file had no stream of a wanted kind, so there is nothing to splice and no edit source is
    // made.
    if (kinds == 0) {
        return false;
    }
    // Streams that were not spliced are carried over whole and unshifted, from the rate-converted
    // movie. Without this they would be missing from the edit source. Empty ones add no segment.
    for (int i = 0; i < existingSource->GetStreamCount() && i < kStreamSlots; ++i) {
        int32_t f0 = 0;
        int32_t l0 = -1;
        if (done[static_cast<std::size_t>(i)]) {
            continue;
        }
        if (!manager.GetFirstFrame(existing, i, f0) || !manager.GetLastFrame(existing, i, l0)) {
            return false;
        }
        if (f0 <= l0) {
            segments.push_back({i, i, f0, l0, 0, existing});
        }
    }
    // The edit source takes its streams in order.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& a, const Segment& b) { return a.stream < b.stream; });
    auto edit = std::make_unique<HXEditVideoSource>(&manager, manager.NextId());
    // The stable sort has kept the runs of a stream in the order they were collected, so its head,
    // the file's part and its tail arrive by rising frame number.
    for (const Segment& s : segments) {
        if (!edit->AddSegment(s.stream, s.sourceStream, s.first, s.last, s.offset, s.source)) {
            return false;
        }
    }
    editOut = manager.AddSource(std::move(edit));
    existingOut = existing;
    countOut = n;
    return editOut >= 0;
}

} // namespace

// The current entry changes only in the last step, after Splice has succeeded. On false, cancelled
// tells whether the user stopped it.
bool HXVideoSourceManager::InsertFile(uint32_t mask, std::unique_ptr<HXImportFilter> filter,
                                      int32_t at, std::string_view description, bool& cancelled) {
    int existing = -1;
    int edit = -1;
    int32_t n = 0;
    uint32_t kinds = 0;
    if (!Splice(*this, mask, std::move(filter), at, -1, false, description, cancelled, existing,
                edit, n, kinds)) {
        return false;
    }
    return AddActiveEntry(edit, description, false, at, at + n, kinds);
}

bool HXVideoSourceManager::ReplaceRange(uint32_t mask, std::unique_ptr<HXImportFilter> filter,
                                        int32_t first, int32_t last, std::string_view description,
                                        bool& cancelled) {
    int existing = -1;
    int edit = -1;
    int32_t n = 0;
    uint32_t kinds = 0;
    // Splice widens the empty range itself, but only in its own copy of first. It is set to 0 here
    // as well so that the entry below gets the range 0 to n and not the caller's old value.
    if (last < first) {
        first = 0;
        last = -1;
    }
    if (!Splice(*this, mask, std::move(filter), first, last, true, description, cancelled, existing,
                edit, n, kinds)) {
        return false;
    }
    return AddActiveEntry(edit, description, false, first, first + n, kinds);
}
