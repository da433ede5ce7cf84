/*
 * Presents ranges of other sources' frames as one continuous source. AddSegment puts each range
 * into the frame map of its stream, and Rebuild then derives the frame count, frame duration and
 * stream descriptions from the maps and the inputs. Opening a stream opens the input stream of
 * every entry in its map; a read looks the frame up, fetches it from the one input that covers it,
 * and leaves conversion to the wanted format to the base class. Calls about options and
 * descriptions go to the input that covers the first frame asked about.
 */
#include "HXEditVideoSource.h"

#include <algorithm>
#include <vector>

#include "HXDecodedStreamInfo.h"
#include "HXVideoSourceManager.h"

HXEditVideoSource::HXEditVideoSource(HXVideoSourceManager* manager, int id, int64_t frameDuration)
    : HXVideoSource(manager, id), m_frameDuration(frameDuration) {
    m_movieInfo.frames = 0;
    m_movieInfo.streams = 0;
}

bool HXEditVideoSource::AddSegment(int stream, int sourceStream, int32_t first, int32_t last,
                                   int32_t offset, int source) {
    HXExclusiveLock lock(*this);
    // Filling the slots in order leaves no gap between maps, which is why Rebuild can stop at the
    // first empty one.
    if (!IsSlot(stream) || (stream > 0 && !m_maps[stream - 1])) {
        return false;
    }
    // Own and source frame numbers, and the frame count after the last, must stay 32-bit.
    constexpr int64_t kMax = HXVideoSourceManager::kMaxFrames;
    // The sums are widened to 64 bits so that they cannot wrap before they are compared. The
    // largest last allowed is kMax - 1, which makes the frame count last + 1 at most kMax.
    if (last >= first &&
        (last >= kMax || int64_t{first} + offset < -kMax - 1 || int64_t{last} + offset > kMax)) {
        return false;
    }
    if (!m_maps[stream]) {
        m_maps[stream] = std::make_unique<HXFrameMap>();
    }
    m_maps[stream]->Add(FrameMapEntry{first, last, offset, source, sourceStream});
    return Rebuild();
}

bool HXEditVideoSource::Rebuild() {
    // AddSegment and Refresh already hold this lock when they call here, so it has to be one that
    // the same thread can take again.
    HXExclusiveLock lock(*this);
    m_movieInfo = MRPMOVIEINFO{sizeof(MRPMOVIEINFO), 0, MRP_NO_FRAME_RATE, 0};
    HXVideoSourceManager* manager = GetManager();
    // The old descriptions go before anything can fail, so a failed rebuild does not leave streams
    // described that no longer match the maps.
    SetStreamInfo({});
    // Having no segments yet is a success with nothing to describe; having segments but no manager
    // to ask about them is a failure.
    if (!m_maps[0] || manager == nullptr) {
        return m_maps[0] == nullptr;
    }
    // The member is 64 bits wide so that a negative value can mean "take it from the input" while
    // each unsigned 32-bit duration stays usable.
    if (m_frameDuration >= 0) {
        m_movieInfo.frameDuration = static_cast<uint32_t>(m_frameDuration);
    } else {
        const MRPMOVIEINFO* first = manager->GetMovieInfo(m_maps[0]->At(0)->source);
        if (first == nullptr) {
            return false;
        }
        m_movieInfo.frameDuration = first->frameDuration;
    }
    int32_t last = -1;
    HXStreamInfoArray streams;
    for (const auto& map : m_maps) {
        if (!map) {
            break;
        }
        // The stream that reaches furthest sets the frame count: streams ending at frames 99 and
        // 149 give 150 frames.
        last = std::max(last, map->MaxLast());
        HXStreamInfoPtr description;
        for (int i = 0; i < map->Count(); ++i) {
            const FrameMapEntry* entry = map->At(i);
            // Formats are compared in decoded form, so inputs compressed in different ways can be
            // spliced when their decoded descriptions agree. The first entry's description becomes
            // the stream's.
            HXStreamInfoPtr decoded =
                CopyDecodedStreamInfo(manager->GetStreamInfo(entry->source, entry->sourceStream));
            if (!decoded) {
                return false;
            }
            if (!description) {
                description = std::move(decoded);
            } else if (!StreamInfoEqual(decoded.get(), description.get())) {
                return false;
            }
        }
        streams.push_back(std::move(description));
    }
    SetStreamInfo(std::move(streams));
    m_movieInfo.frames = last + 1;
    return true;
}

bool HXEditVideoSource::Find(int stream, int32_t frame, int32_t& source, int32_t& sourceStream,
                             int32_t& sourceFrame) const {
    const HXFrameMap* map = GetFrameMap(stream);
    return map != nullptr && map->Find(frame, source, sourceStream, sourceFrame);
}

bool HXEditVideoSource::GetEntrySource(int stream, int i, int32_t& source) const {
    const HXFrameMap* map = GetFrameMap(stream);
    return map != nullptr && map->GetEntrySource(i, source);
}

bool HXEditVideoSource::GetEntry(int stream, int i, int32_t& source, int32_t& sourceStream) const {
    const HXFrameMap* map = GetFrameMap(stream);
    return map != nullptr && map->GetEntry(i, source, sourceStream);
}

const HXFrameMap* HXEditVideoSource::GetFrameMap(int stream) const {
    return IsSlot(stream) ? m_maps[stream].get() : nullptr;
}

// Closes just the first `count` entries, which lets a half-finished open undo exactly what it did.
void HXEditVideoSource::CloseEntrySources(int stream, int count, const MRPSTREAMINFO* wanted) {
    for (int i = 0; i < count; ++i) {
        const FrameMapEntry* entry = m_maps[stream]->At(i);
        GetManager()->CloseStream(entry->source, entry->sourceStream, wanted);
    }
}

bool HXEditVideoSource::OpenStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!IsSlot(stream) || stream >= GetStreamCount() || GetManager() == nullptr) {
        return false;
    }
    const MRPSTREAMINFO* own = GetStreamInfo(stream);
    const auto openEntries = [this, stream, own] {
        for (int i = 0; m_maps[stream] && i < m_maps[stream]->Count(); ++i) {
            const FrameMapEntry* entry = m_maps[stream]->At(i);
            // Inputs are opened in this stream's own decoded format, not in `wanted`, so every
            // segment delivers alike. If entry 2 fails, entries 0 and 1 are closed again. A source
            // named by two entries is opened twice and closed twice.
            if (!GetManager()->OpenStream(entry->source, entry->sourceStream, own)) {
                CloseEntrySources(stream, i, own);
                return false;
            }
        }
        return true;
    };
    return OpenCounted(stream, wanted, openEntries, [this, stream, own] { CloseAll(stream, own); });
}

bool HXEditVideoSource::CloseStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    return CloseCounted(stream, wanted,
                        [this, stream] { CloseAll(stream, GetStreamInfo(stream)); });
}

void HXEditVideoSource::CloseAll(int stream, const MRPSTREAMINFO* wanted) {
    if (m_maps[stream]) {
        CloseEntrySources(stream, m_maps[stream]->Count(), wanted);
    }
}

bool HXEditVideoSource::ReadMappedStream(int stream, int32_t frame, HXStreamBuffers& out,
                                         const InputRead& read) {
    int32_t source = 0;
    int32_t sourceStream = 0;
    int32_t sourceFrame = 0;
    // A segment 10..19 with offset 90 turns frame 12 into source frame 102. For a frame in no
    // segment, out[stream] is left as the caller had it.
    if (!Find(stream, frame, source, sourceStream, sourceFrame)) {
        return true;
    }
    // AddSegment does not check the source's stream number, and it indexes the fixed arrays below.
    if (sourceStream < 0 || sourceStream >= kStreamSlots) {
        return false;
    }
    // The two sides may use different slots: own stream 1 fed by source stream 0 asks in inner[0]
    // and moves delivered[0] to out[1].
    HXWantedStreams inner{};
    HXStreamBuffers delivered{};
    inner[sourceStream] = m_streamInfo[stream].get();
    if (!read(source, inner, delivered, sourceFrame)) {
        return false;
    }
    out[stream] = delivered[sourceStream];
    return true;
}

bool HXEditVideoSource::ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out,
                                  int32_t frame, int32_t reserved, bool skip) {
    const InputRead read = [this, skip](int source, const HXWantedStreams& inner,
                                        HXStreamBuffers& delivered, int32_t sourceFrame) {
        return GetManager()->ReadFrame(source, inner, delivered, sourceFrame, -1, skip);
    };
    for (int i = 0; i < GetStreamCount() && i < kStreamSlots; ++i) {
        if (wanted[i] == nullptr) {
            continue;
        }
        // The lock is held from the open check until the input has been read, so a holder of the
        // same lock cannot come in between. It is released before the next stream's is taken and
        // before the base class call.
        std::lock_guard guard(StreamLock(i));
        if (GetOpenCount(i) == 0 || !ReadMappedStream(i, frame, out, read)) {
            return false;
        }
    }
    return HXVideoSource::ReadFrame(wanted, out, frame, reserved, skip);
}

bool HXEditVideoSource::CanReadConcurrently(const HXConcurrentReadDecisions& below) {
    HXExclusiveLock lock(*this);
    if (!StagesAreStateless()) {
        return false;
    }
    for (const auto& map : m_maps) {
        for (int i = 0; map && i < map->Count(); ++i) {
            // A single input that refuses is enough to refuse for the whole source, whichever
            // stream it feeds.
            if (!InputAllowsConcurrentReads(map->At(i)->source, below)) {
                return false;
            }
        }
    }
    return true;
}

bool HXEditVideoSource::ReadFrameConcurrently(const HXWantedStreams& wanted, HXStreamBuffers& out,
                                              int32_t frame, HXFrameScratch& scratch) {
    // The same scratch is handed down to the inputs, so the whole chain works in the same pass,
    // fetch or process.
    const InputRead read = [this, &scratch](int source, const HXWantedStreams& inner,
                                            HXStreamBuffers& delivered, int32_t sourceFrame) {
        return GetManager()->ReadFrameConcurrently(source, inner, delivered, sourceFrame, scratch);
    };
    for (int i = 0; i < GetStreamCount() && i < kStreamSlots; ++i) {
        if (wanted[i] == nullptr) {
            continue;
        }
        // The fetch pass has checked; the process pass takes no lock.
        if ((scratch.Fetching() && GetOpenCount(i) == 0) ||
            !ReadMappedStream(i, frame, out, read)) {
            return false;
        }
    }
    return ConvertConcurrently(wanted, out, scratch);
}

bool HXEditVideoSource::GetKeyFrame(int32_t frame, int32_t& key) {
    // Decoded streams have independent frames, so each frame is its own key frame, covered by a
    // segment or not.
    key = frame;
    return true;
}

bool HXEditVideoSource::GetFirstFrame(int stream, int32_t& frame) {
    HXExclusiveLock lock(*this);
    const HXFrameMap* map = GetFrameMap(stream);
    if (map == nullptr) {
        return false;
    }
    frame = map->MinFirst();
    return true;
}

bool HXEditVideoSource::GetLastFrame(int stream, int32_t& frame) {
    HXExclusiveLock lock(*this);
    const HXFrameMap* map = GetFrameMap(stream);
    if (map == nullptr) {
        return false;
    }
    frame = map->MaxLast();
    return true;
}

int HXEditVideoSource::CoveringSource(int32_t frame, uint32_t mask) const {
    // A stream of a fitting kind that has no segment at this frame does not end the search; the
    // next one is tried. A mask of all ones accepts every kind.
    for (int i = 0; i < GetStreamCount() && i < kStreamSlots; ++i) {
        const MRPSTREAMINFO* info = m_streamInfo[i].get();
        if (info == nullptr || (mask != 0xFFFFFFFFu && (info->kind & mask) == 0)) {
            continue;
        }
        int32_t source = 0;
        int32_t sourceStream = 0;
        int32_t sourceFrame = 0;
        if (Find(i, frame, source, sourceStream, sourceFrame)) {
            return source;
        }
    }
    return -1;
}

bool HXEditVideoSource::HasOptions(int32_t first, int32_t last, uint32_t mask) {
    HXExclusiveLock lock(*this);
    // Only `first` picks the input: for frames 0..50 with a splice at 30, the source of frame 0
    // answers alone. The same holds for the four calls below.
    return GetManager()->HasOptions(CoveringSource(first, mask), first, last, mask);
}

bool HXEditVideoSource::HasAbout(int32_t first, int32_t last, uint32_t mask) {
    HXExclusiveLock lock(*this);
    return GetManager()->HasAbout(CoveringSource(first, mask), first, last, mask);
}

bool HXEditVideoSource::ModifyOptions(HXWindow parent, int32_t first, int32_t last, uint32_t mask) {
    HXExclusiveLock lock(*this);
    return GetManager()->ModifyOptions(CoveringSource(first, mask), parent, first, last, mask);
}

bool HXEditVideoSource::ShowAbout(HXWindow parent, int32_t first, int32_t last, uint32_t mask) {
    HXExclusiveLock lock(*this);
    return GetManager()->ShowAbout(CoveringSource(first, mask), parent, first, last, mask);
}

void HXEditVideoSource::Describe(int32_t first, int32_t last, uint32_t mask, std::string& text) {
    HXExclusiveLock lock(*this);
    GetManager()->Describe(CoveringSource(first, mask), first, last, mask, text);
}

bool HXEditVideoSource::Refresh() {
    HXExclusiveLock lock(*this);
    // Splices name the same source several times; refreshing it once is enough, and keeps a
    // deep chain of splices from refreshing its base once per path down to it.
    std::vector<int32_t> refreshed;
    for (const auto& map : m_maps) {
        if (!map) {
            continue;
        }
        for (int i = 0; i < map->Count(); ++i) {
            const int32_t source = map->At(i)->source;
            if (std::find(refreshed.begin(), refreshed.end(), source) != refreshed.end()) {
                continue;
            }
            // The first failure ends the refresh before Rebuild, so the present description stays
            // in place.
            if (!GetManager()->Refresh(source)) {
                return false;
            }
            refreshed.push_back(source);
        }
    }
    // This must follow the inputs' refresh, because it reads their formats and possibly their
    // frame duration anew.
    return Rebuild();
}

void HXEditVideoSource::ListInputs(std::vector<int>& inputs) const {
    for (const auto& map : m_maps) {
        for (int i = 0; map && i < map->Count(); ++i) {
            // One number is added per entry, so a source used by several segments appears several
            // times.
            inputs.push_back(map->At(i)->source);
        }
    }
}
