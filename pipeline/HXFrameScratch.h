// What one frame read concurrently with others owns: the buffers its stages write into, and
// copies of what the sources at the bottom of the chain delivered for it.
//
// A concurrent read of a frame goes twice through the chain. The fetch pass runs for one
// frame after the other, in order, on one thread at a time: the sources that must be read in
// order (a chain's bottom: an import, a build from stills) are read as always and what they
// deliver is copied here; the stages above only pass the request on. The process pass may
// run for several frames at once: the bottom hands out its copies again, and each stage
// writes into buffers this scratch owns, never into its own. A stage gives its input back
// once it has written its output, so a chain of any length goes through a few buffers of
// each format, used in turn: what one frame holds does not grow with the chain.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "HXStreamBuffer.h"
#include "HXStreamInfo.h"

class HXFrameScratch {
public:
    enum class Pass { Fetch, Process };

    HXFrameScratch() = default;
    HXFrameScratch(const HXFrameScratch&) = delete;
    HXFrameScratch& operator=(const HXFrameScratch&) = delete;

    // Starts a frame's fetch pass; the buffers' storage stays for reuse.
    void BeginFetch();
    // Starts the process pass over what the fetch pass kept.
    void BeginProcess();
    Pass GetPass() const { return m_pass; }
    bool Fetching() const { return m_pass == Pass::Fetch; }
    // Whether a fetch failed: the process pass then fails too.
    bool Failed() const { return m_failed; }
    void SetFailed() { m_failed = true; }

    // While set, bottom reads in the fetch pass happen (a decoder must see every frame) but
    // keep nothing: frames read only on the way to the one asked for.
    void SetDiscarding(bool discarding) { m_discarding = discarding; }
    bool Discarding() const { return m_discarding; }

    // Fetch pass: notes how a bottom read of `frame` from source `source` ended, so that the
    // process pass ends the same.
    void NoteRead(int source, int32_t frame, bool read);
    // Process pass: how the next such read ended; false when the fetch pass made none.
    bool NotedRead(int source, int32_t frame);
    // Fetch pass: a copy of what source `source` delivered for `frame` on `stream`; false
    // when there is no memory for it.
    bool Keep(int source, int stream, int32_t frame, const HXStreamBuffer& delivered);
    // Fetch pass: as Keep, but a video frame trades its block with the one this scratch kept
    // for an earlier frame instead of being copied, leaving `delivered` with that block (of
    // the same layout, holding an older picture). For sources that write the whole of their
    // buffer on every read; the first frame of a scratch is copied.
    bool Take(int source, int stream, int32_t frame, HXStreamBuffer& delivered);
    // Process pass: the next copy kept for the same source, stream and frame, or null.
    HXStreamBuffer* Kept(int source, int stream, int32_t frame);

    // Process pass: a buffer of the format `info`, owned by this scratch and in no other
    // stage's hands until given back; null when none can be made. A video buffer comes with
    // the header and colours of `info`, its pixels as some earlier stage left them.
    HXStreamBuffer* Buffer(const MRPSTREAMINFO* info);
    // Gives back a buffer that Buffer handed out, once the stage it went to has read it;
    // anything else (a kept copy, a source's own buffer) is left alone.
    void GiveBack(const HXStreamBuffer* buffer);
    // How many stage buffers this scratch holds, in use or not.
    std::size_t StageBufferCount() const { return m_stages.size(); }

private:
    struct KeptBuffer {
        int source = -1;
        int stream = -1;
        int32_t frame = -1;
        bool used = false; // holds a copy for this frame
        bool taken = false;
        std::unique_ptr<HXStreamBuffer> buffer;
    };
    struct StageBuffer {
        HXStreamInfoPtr info;
        std::unique_ptr<HXStreamBuffer> buffer;
        bool inUse = false;
    };

    struct BottomRead {
        int source = -1;
        int32_t frame = -1;
        bool read = false;
        bool taken = false;
    };

    KeptBuffer& FreeSlot();
    static void Fill(KeptBuffer& slot, int source, int stream, int32_t frame);
    void GiveBackAll();
    // Whether the free buffer `stage` can serve `info`; lays its header out for it if so.
    static bool Fits(StageBuffer& stage, const MRPSTREAMINFO* info);

    std::vector<BottomRead> m_reads;
    std::vector<KeptBuffer> m_kept;
    std::vector<StageBuffer> m_stages;
    Pass m_pass = Pass::Fetch;
    bool m_failed = false;
    bool m_discarding = false;
};

// A copy of `from` in `into`, made anew when `into` is null or of another layout; false when
// no memory could be had or the buffer is of an unknown kind.
bool CopyStreamBuffer(const HXStreamBuffer& from, std::unique_ptr<HXStreamBuffer>& into);
