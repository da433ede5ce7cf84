/*
 * Holds what frame sources share: stream descriptions, open counts, the idle event and up to two
 * conversion stages for each stream slot. The first open of a stream builds its stages and the
 * last close frees them; in between, ReadFrame takes the native buffers already placed in out and
 * passes them through the stages. A concurrent read of a chain's bottom goes through
 * ReadFrameConcurrently twice, first to fetch and keep copies, then to hand them out, while
 * ConvertConcurrently does the stage work in scratch buffers.
 */
#include "HXVideoSource.h"

#include "HXVideoSourceManager.h"

HXVideoSource::HXVideoSource(HXVideoSourceManager* manager, int id)
    : m_manager(manager), m_id(id) {}

HXVideoSource::~HXVideoSource() {
    // A stored stage has an open conversion, so streams still open at destruction need their Close
    // here.
    for (auto& slot : m_stages) {
        for (auto& stage : slot) {
            FreeStage(stage);
        }
    }
}

// The caller holds the object lock. Counts change only under that lock and the stream's own lock
// together, so holding either one is enough to read them.
bool HXVideoSource::AnyOpenLocked() const {
    for (int count : m_openCount) {
        if (count > 0) {
            return true;
        }
    }
    return false;
}

bool HXVideoSource::HasOpenStreams() const {
    HXExclusiveLock lock(*this);
    return AnyOpenLocked();
}

int HXVideoSource::GetOpenCount(int stream) const {
    if (!IsSlot(stream)) {
        return 0;
    }
    std::lock_guard guard(m_streamLocks[stream]);
    return m_openCount[stream];
}

int HXVideoSource::FindStream(uint32_t kind) {
    for (int s = 0; s < GetStreamCount(); ++s) {
        const MRPSTREAMINFO* info = GetStreamInfo(s);
        if (info != nullptr && info->kind == kind) {
            return s;
        }
    }
    return -1;
}

// The lock covers only the lookup. The borrowed pointer lasts until SetStreamInfo replaces the
// descriptions; CopyStreamInfo makes its copy under the lock instead.
const MRPSTREAMINFO* HXVideoSource::GetStreamInfo(int stream) {
    HXExclusiveLock lock(*this);
    if (stream < 0 || stream >= GetStreamCount()) {
        return nullptr;
    }
    return m_streamInfo[stream].get();
}

HXStreamInfoPtr HXVideoSource::CopyStreamInfo(int stream) {
    HXExclusiveLock lock(*this);
    return ::CopyStreamInfo(GetStreamInfo(stream));
}

void HXVideoSource::SetStreamInfo(HXStreamInfoArray streams) {
    HXExclusiveLock lock(*this);
    m_streamInfo = std::move(streams);
    m_movieInfo.streams = GetStreamCount();
}

void HXVideoSource::AddStreamInfo(HXStreamInfoPtr info) {
    HXExclusiveLock lock(*this);
    m_streamInfo.push_back(std::move(info));
    m_movieInfo.streams = GetStreamCount();
}

// Returns a stage only when it is complete, with its conversion open and a buffer in the target
// format. When the buffer cannot be made, the Close balances the Open that has already succeeded.
std::unique_ptr<HXVideoSource::ConversionStage> HXVideoSource::MakeStage(const MRPSTREAMINFO* from,
                                                                         const MRPSTREAMINFO* to) {
    auto stage = std::make_unique<ConversionStage>();
    stage->target = ::CopyStreamInfo(to);
    stage->conversion = CreateConversionStream(from, to);
    if (!stage->target || !stage->conversion || !stage->conversion->Open()) {
        return nullptr;
    }
    stage->buffer = CreateStreamBuffer(stage->target.get());
    if (!stage->buffer) {
        stage->conversion->Close();
        return nullptr;
    }
    return stage;
}

void HXVideoSource::FreeStage(std::unique_ptr<ConversionStage>& stage) {
    if (stage) {
        stage->conversion->Close();
        stage.reset();
    }
}

bool HXVideoSource::OpenStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!IsSlot(stream)) {
        return false;
    }
    std::lock_guard guard(m_streamLocks[stream]);
    // Only the first open looks at the wanted format. With a null or equal format no stage is
    // built, and reads deliver the native buffers.
    if (m_openCount[stream] == 0 && wanted != nullptr) {
        const MRPSTREAMINFO* native = GetStreamInfo(stream);
        if (native == nullptr) {
            return false;
        }
        if (!StreamInfoEqual(native, wanted)) {
            std::unique_ptr<ConversionStage> first;
            const MRPSTREAMINFO* from = native;
            // With a native independentFrames of 0 and a wanted value of 1, the first stage
            // produces the wanted format still at 0, and the second goes from there to 1.
            if (native->independentFrames != wanted->independentFrames) {
                // Decode first in the native dependency, then change the format.
                HXStreamInfoPtr intermediate = ::CopyStreamInfo(wanted);
                if (!intermediate) {
                    return false;
                }
                intermediate->independentFrames = native->independentFrames;
                first = MakeStage(native, intermediate.get());
                if (!first) {
                    return false;
                }
                from = first->target.get();
            }
            std::unique_ptr<ConversionStage> second = MakeStage(from, wanted);
            if (!second) {
                FreeStage(first);
                return false;
            }
            // Stored only once both are built, so a failed open leaves the slot and its count as
            // they were.
            m_stages[stream][0] = std::move(first);
            m_stages[stream][1] = std::move(second);
        }
    }
    // Also without a wanted format: the event must be reset whenever any stream is open.
    if (m_openCount[stream] == 0) {
        m_idle.ResetEvent();
    }
    ++m_openCount[stream];
    return true;
}

bool HXVideoSource::CloseStream(int stream, const MRPSTREAMINFO* /*wanted*/) {
    HXExclusiveLock lock(*this);
    if (!IsSlot(stream)) {
        return false;
    }
    {
        std::lock_guard guard(m_streamLocks[stream]);
        if (m_openCount[stream] == 0) {
            return false;
        }
        if (--m_openCount[stream] == 0) {
            FreeStage(m_stages[stream][0]);
            FreeStage(m_stages[stream][1]);
        }
    }
    // Another stream may still be open, so the event waits for all counts to reach 0; by then the
    // stages of this stream are already freed.
    if (!AnyOpenLocked()) {
        m_idle.Set();
    }
    return true;
}

bool HXVideoSource::ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out,
                              int32_t /*frame*/, int32_t /*reserved*/, bool skip) {
    for (int i = 0; i < kStreamSlots; ++i) {
        if (wanted[i] == nullptr) {
            continue;
        }
        std::lock_guard guard(m_streamLocks[i]);
        if (m_openCount[i] == 0) {
            return false;
        }
        // A wanted stream for which nothing was delivered is passed over and does not fail the
        // read.
        if (out[i] == nullptr) {
            continue;
        }
        for (auto& stage : m_stages[i]) {
            if (!stage) {
                continue;
            }
            if (!stage->conversion->Convert(*out[i], *stage->buffer, skip)) {
                return false;
            }
            // The output of the first stage becomes the input of the second, and the reader gets
            // the last stage's buffer.
            out[i] = stage->buffer.get();
        }
    }
    return true;
}

bool HXVideoSource::ReadFrameConcurrently(const HXWantedStreams& wanted, HXStreamBuffers& out,
                                          int32_t frame, HXFrameScratch& scratch) {
    // The process pass does not touch the source: it hands out the kept copies and repeats the
    // noted result, so a frame that failed to fetch fails here too.
    if (!scratch.Fetching()) {
        for (int i = 0; i < kStreamSlots; ++i) {
            if (wanted[i] != nullptr) {
                out[i] = scratch.Kept(GetId(), i, frame);
            }
        }
        return scratch.NotedRead(GetId(), frame);
    }
    HXExclusiveLock lock(*this);
    HXStreamBuffers delivered{};
    const bool read = ReadFrame(wanted, delivered, frame, -1, false);
    // The frame has been read, but nothing is kept or noted for it.
    if (scratch.Discarding()) {
        return read;
    }
    for (int i = 0; read && i < kStreamSlots; ++i) {
        if (wanted[i] == nullptr || delivered[i] == nullptr) {
            continue;
        }
        HXStreamBuffer& buffer = *delivered[i];
        // Take may trade the source's buffer for another one, while Keep leaves the source its
        // buffer.
        const bool kept = MayTradeDelivered(i, buffer) ? scratch.Take(GetId(), i, frame, buffer)
                                                       : scratch.Keep(GetId(), i, frame, buffer);
        if (!kept) {
            scratch.SetFailed();
            return false;
        }
    }
    scratch.NoteRead(GetId(), frame, read);
    return read;
}

bool HXVideoSource::StagesAreStateless() const {
    for (const auto& slot : m_stages) {
        for (const auto& stage : slot) {
            if (stage && !stage->conversion->IsStateless()) {
                return false;
            }
        }
    }
    return true;
}

bool HXVideoSource::ConvertConcurrently(const HXWantedStreams& wanted, HXStreamBuffers& out,
                                        HXFrameScratch& scratch) const {
    if (scratch.Fetching()) {
        return true;
    }
    for (int i = 0; i < kStreamSlots; ++i) {
        if (wanted[i] == nullptr || out[i] == nullptr) {
            continue;
        }
        for (const auto& stage : m_stages[i]) {
            if (!stage) {
                continue;
            }
            // The stage's own buffer is shared by all reads of the stream, so each concurrent
            // frame converts into a buffer of its own scratch.
            HXStreamBuffer* converted = scratch.Buffer(stage->target.get());
            if (converted == nullptr || !stage->conversion->Convert(*out[i], *converted, false)) {
                return false;
            }
            // The input goes back only after Convert has finished reading it.
            scratch.GiveBack(out[i]);
            out[i] = converted;
        }
    }
    return true;
}

bool HXVideoSource::HasOptions(int32_t, int32_t, uint32_t) {
    return false;
}

bool HXVideoSource::HasAbout(int32_t, int32_t, uint32_t) {
    return false;
}

bool HXVideoSource::ModifyOptions(HXWindow, int32_t, int32_t, uint32_t) {
    return false;
}

bool HXVideoSource::ShowAbout(HXWindow, int32_t, int32_t, uint32_t) {
    return false;
}

// Leaves the text as it was; the manager clears it before asking for an entry's description.
void HXVideoSource::Describe(int32_t, int32_t, uint32_t, std::string&) {}

bool HXVideoSource::CanBeRemoved(int32_t, int32_t) {
    return false;
}

bool HXVideoSource::CanChangeInput(int32_t, int32_t, uint32_t) {
    return false;
}

// The manager's DeleteScriptEntry takes this refusal as a reason to leave the history unchanged.
bool HXVideoSource::SetInput(int) {
    return false;
}
