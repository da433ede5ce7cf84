// The contract of every frame source in a movie's chain, and the conversion of what a source
// delivers into the format each reader asks for.
//
// Rules a caller must know:
// - Open counts: every OpenStream that succeeds is matched by one CloseStream. The first open
//   of a stream with a wanted format different from the source's own builds the conversion
//   stages; later opens share them whatever they ask for. Frames are read only from open
//   streams. The idle event is set whenever no stream of the source is open, and the manager
//   waits on it before it replaces or re-points a source.
// - Locks: the object lock serialises whole operations; each stream slot has its own lock for
//   its open count, stages and reads, so a sound read does not wait for a video conversion.
//   Take the object lock before a stream lock; a source calls its inputs while holding its own
//   locks, always towards older sources, so no cycle can form.
// - Ownership: ReadFrame fills out[i] with a buffer the source owns (its own or a conversion
//   stage's), valid until the next ReadFrame of that stream or until it is closed; callers never
//   free it. GetStreamInfo returns a borrowed description; CopyStreamInfo a caller-owned copy.
// - Threads: sources are used from the user-interface thread, the player's thread and an
//   export's reading thread. Whoever reads a source that another thread may read too holds the
//   source's object lock from the read until it has copied what it needs out of the buffers.
// - Concurrent reads: an export may read several frames of a chain at once through
//   ReadFrameConcurrently when CanReadConcurrently says the whole chain allows it (see
//   HXFrameScratch). Those reads write only into the frame's scratch and take no object lock
//   in the process pass, so the sources' settings must not change while their streams are
//   open (option changes and input changes wait for the idle event already).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HXConcurrentReadDecisions.h"
#include "HXEvent.h"
#include "HXExclusiveObject.h"
#include "HXFormatConversionStream.h"
#include "HXFrameScratch.h"
#include "HXStreamBuffer.h"
#include "HXStreamInfo.h"
#include "HXWindow.h"

class HXVideoSourceManager;

inline constexpr int kStreamSlots = 2;
using HXWantedStreams = std::array<const MRPSTREAMINFO*, kStreamSlots>;
using HXStreamBuffers = std::array<HXStreamBuffer*, kStreamSlots>;

// Stream mask bits, made of the stream kinds.
inline constexpr uint32_t kMaskVideo = MRP_STREAM_VIDEO;
inline constexpr uint32_t kMaskSound = MRP_STREAM_SOUND;
inline constexpr uint32_t kMaskBoth = MRP_STREAM_VIDEO | MRP_STREAM_SOUND;

class HXVideoSource : public HXExclusiveObject {
public:
    HXVideoSource(HXVideoSourceManager* manager, int id);
    ~HXVideoSource() override;

    virtual bool IsValid() const = 0;
    virtual bool HasOpenStreams() const;
    // Borrowed; null past the last stream.
    virtual const MRPSTREAMINFO* GetStreamInfo(int stream);
    virtual HXStreamInfoPtr CopyStreamInfo(int stream);
    // The first stream of `kind` (a stream kind of mrpmedia.h); -1 when there is none.
    int FindStream(uint32_t kind);
    virtual bool OpenStream(int stream, const MRPSTREAMINFO* wanted);
    virtual bool CloseStream(int stream, const MRPSTREAMINFO* wanted);
    // Fills out[i] for every non-null wanted[i]; out[i] stays owned by the source. The fourth
    // argument is kept for callers that pass it; no source reads it.
    virtual bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                           int32_t reserved, bool skip);
    virtual bool GetKeyFrame(int32_t frame, int32_t& key) = 0;
    virtual bool GetFirstFrame(int stream, int32_t& frame) = 0;
    virtual bool GetLastFrame(int stream, int32_t& frame) = 0;
    virtual bool HasOptions(int32_t first, int32_t last, uint32_t mask);
    virtual bool HasAbout(int32_t first, int32_t last, uint32_t mask);
    virtual bool ModifyOptions(HXWindow parent, int32_t first, int32_t last, uint32_t mask);
    virtual bool ShowAbout(HXWindow parent, int32_t first, int32_t last, uint32_t mask);
    virtual void Describe(int32_t first, int32_t last, uint32_t mask, std::string& text);
    virtual bool Refresh() = 0;
    virtual bool CanBeRemoved(int32_t first, int32_t last);
    virtual bool CanChangeInput(int32_t first, int32_t last, uint32_t mask);
    virtual bool SetInput(int input);

    // Appends the manager's indices of the sources this one reads (an index may come more
    // than once); the manager measures the depth of a chain by them.
    virtual void ListInputs(std::vector<int>& /*inputs*/) const {}

    // An import source over a rendered temporary file answers true.
    virtual bool IsRenderedSource() const { return false; }

    // Whether this source and every source under it may be read for several frames at once
    // through ReadFrameConcurrently. True only where a frame depends on nothing but the same
    // call's input frames and every stage on the way keeps no state between frames; asked
    // with the streams open, as their stages exist only then. What the sources under it allow
    // is taken from `below` (see HXVideoSourceManager::CanReadConcurrently), never asked again.
    virtual bool CanReadConcurrently(const HXConcurrentReadDecisions& /*below*/) { return false; }
    // A source that reads no other source ends a chain: a concurrent read reads it in order,
    // frame after frame, in the fetch pass.
    virtual bool IsChainBottom() const { return false; }
    // Whether `delivered`, the buffer a read of `stream` handed out and this source owns, may
    // be traded for another of the same layout (HXFrameScratch::Take): true only where every
    // read writes the whole of it and nothing relies on what it held before.
    virtual bool MayTradeDelivered(int /*stream*/, const HXStreamBuffer& /*delivered*/) const {
        return false;
    }
    // One pass of a concurrent read of `frame`; out[i] then points into the scratch or at a
    // copy it keeps. This default serves a chain's bottom: the fetch pass reads as ReadFrame
    // does, under the object lock, and keeps copies that the process pass hands out.
    virtual bool ReadFrameConcurrently(const HXWantedStreams& wanted, HXStreamBuffers& out,
                                       int32_t frame, HXFrameScratch& scratch);

    MRPMOVIEINFO* GetMovieInfo() { return &m_movieInfo; }
    const MRPMOVIEINFO* GetMovieInfo() const { return &m_movieInfo; }
    int GetStreamCount() const { return static_cast<int>(m_streamInfo.size()); }
    int GetId() const { return m_id; }
    HXVideoSourceManager* GetManager() const { return m_manager; }
    HXEvent& GetIdleEvent() { return m_idle; }
    int GetOpenCount(int stream) const;

protected:
    // Replaces the stream descriptions; derived sources call it while building or refreshing.
    void SetStreamInfo(HXStreamInfoArray streams);
    void AddStreamInfo(HXStreamInfoPtr info);
    std::recursive_mutex& StreamLock(int stream) { return m_streamLocks[stream]; }
    // Whether every conversion stage of the open streams keeps no state between frames.
    bool StagesAreStateless() const;
    // The conversion stages of a concurrent read's process pass, into the scratch's buffers;
    // in the fetch pass they do nothing.
    bool ConvertConcurrently(const HXWantedStreams& wanted, HXStreamBuffers& out,
                             HXFrameScratch& scratch) const;
    // Whether the manager's source `input` may be read under a concurrently read source.
    static bool InputAllowsConcurrentReads(int input, const HXConcurrentReadDecisions& below) {
        return below.Allows(input);
    }
    static bool IsSlot(int stream) { return stream >= 0 && stream < kStreamSlots; }

    // The open of a stream whose first open takes what its last close gives back (inputs
    // opened, buffers made): `acquire()` runs before the first open is counted and answers
    // whether it got everything; `release()` gives it back when that first open then fails.
    // Callers hold the object lock and have checked `stream` themselves.
    template <class Acquire, class Release>
    bool OpenCounted(int stream, const MRPSTREAMINFO* wanted, Acquire acquire, Release release) {
        const bool first = GetOpenCount(stream) == 0;
        if (first && !acquire()) {
            return false;
        }
        if (!HXVideoSource::OpenStream(stream, wanted)) {
            if (first) {
                release();
            }
            return false;
        }
        return true;
    }
    // The close that matches OpenCounted: `release()` runs before the last open is uncounted,
    // so the source is idle only once everything is given back. False for a stream not open.
    template <class Release>
    bool CloseCounted(int stream, const MRPSTREAMINFO* wanted, Release release) {
        if (!IsSlot(stream) || GetOpenCount(stream) == 0) {
            return false;
        }
        if (GetOpenCount(stream) == 1) {
            release();
        }
        return HXVideoSource::CloseStream(stream, wanted);
    }

    MRPMOVIEINFO m_movieInfo{sizeof(MRPMOVIEINFO), 0, MRP_NO_FRAME_RATE, 0};
    HXStreamInfoArray m_streamInfo;

private:
    struct ConversionStage {
        HXStreamInfoPtr target;
        std::unique_ptr<HXFormatConversionStream> conversion;
        std::unique_ptr<HXStreamBuffer> buffer;
    };
    static std::unique_ptr<ConversionStage> MakeStage(const MRPSTREAMINFO* from,
                                                      const MRPSTREAMINFO* to);
    static void FreeStage(std::unique_ptr<ConversionStage>& stage);
    bool AnyOpenLocked() const;

    HXVideoSourceManager* m_manager;
    std::array<std::array<std::unique_ptr<ConversionStage>, 2>, kStreamSlots> m_stages;
    HXEvent m_idle{HXEvent::Reset::Manual, true};
    mutable std::array<std::recursive_mutex, kStreamSlots> m_streamLocks;
    std::array<int, kStreamSlots> m_openCount{};
    int m_id;
};
