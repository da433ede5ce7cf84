/*
 * Presents a stretch of another source's frames after passing them through a chain of edit
 * filters. Rebuild copies the input's stream formats into m_inputInfo and asks the chain what it
 * makes of them; opening, reading and releasing then all use those copies by stream index. A read
 * maps the frame to the input's numbering, plans where reading must begin, runs the frames through
 * the chain and leaves the last step to the base class. m_lastRead, the input frame last read for
 * video, decides whether a read simply carries on or must go back to a key frame. Concurrent reads
 * do the same in two passes over one scratch object.
 */
#include "HXProcessVideoSource.h"

#include "HXDecodedStreamInfo.h"
#include "HXVideoSourceManager.h"

HXProcessVideoSource::HXProcessVideoSource(HXVideoSourceManager* manager, int id, int input,
                                           int32_t first, int32_t length)
    : HXVideoSource(manager, id), m_input(input), m_first(first), m_length(length) {
    // The chain is still empty here, so this first pass only settles the input's formats. A
    // negative length means the stretch has no end of its own: Rebuild keeps the input's frame
    // count and InputFrame checks no upper limit.
    m_valid = Rebuild();
}

bool HXProcessVideoSource::SetFilter(std::unique_ptr<HXEditFilter> filter) {
    HXExclusiveLock lock(*this);
    if (!filter) {
        return false;
    }
    const uint32_t kind = filter->GetEditFilterInfo().streamKind;
    if (kind != MRP_FILTER_VIDEO && kind != MRP_FILTER_SOUND) {
        return false;
    }
    if (filter->Acquire()) {
        m_process.AddFilter(std::move(filter));
    }
    m_valid = Rebuild();
    return m_valid;
}

// The pointer belongs to m_inputInfo and must not be kept across Rebuild or SetInput, which empty
// that list.
const MRPSTREAMINFO* HXProcessVideoSource::GetInputStreamInfo(int stream) const {
    if (stream < 0 || stream >= static_cast<int>(m_inputInfo.size())) {
        return nullptr;
    }
    return m_inputInfo[static_cast<std::size_t>(stream)].get();
}

bool HXProcessVideoSource::Refresh() {
    HXExclusiveLock lock(*this);
    // The input goes first, because Rebuild copies the formats it reports.
    if (GetManager() == nullptr || !GetManager()->Refresh(m_input)) {
        return false;
    }
    m_valid = Rebuild();
    return m_valid;
}

bool HXProcessVideoSource::Rebuild() {
    // SetFilter and Refresh already hold this lock when they call, so it must be one that the same
    // thread can take again.
    HXExclusiveLock lock(*this);
    HXVideoSourceManager* manager = GetManager();
    if (manager == nullptr) {
        return false;
    }
    // Both lists are emptied before anything can fail, so a failed rebuild offers no formats of an
    // earlier input. The new output formats are published only at the end, once every stream has
    // one.
    m_inputInfo.clear();
    SetStreamInfo({});
    const MRPMOVIEINFO* info = manager->GetMovieInfo(m_input);
    if (info == nullptr) {
        return false;
    }
    m_movieInfo = *info;
    if (m_length >= 0) {
        m_movieInfo.frames = m_length;
    }
    // The chain learns the segment's length and renegotiates before it is asked for any output
    // format below.
    m_process.SetSegmentFrames(m_movieInfo.frames);
    m_process.Renegotiate();
    HXStreamInfoArray own;
    for (int stream = 0; stream < info->streams && stream < kStreamSlots; ++stream) {
        HXStreamInfoPtr decoded = CopyDecodedStreamInfo(manager->GetStreamInfo(m_input, stream));
        if (!decoded) {
            return false;
        }
        HXStreamInfoPtr output =
            m_process.GetOutputFormat(FilterKindOfStream(decoded.get()), decoded.get());
        if (!output) {
            return false;
        }
        // The two lists grow together, so one stream index finds a stream's output format and its
        // input format.
        own.push_back(std::move(output));
        m_inputInfo.push_back(std::move(decoded));
    }
    SetStreamInfo(std::move(own));
    return true;
}

bool HXProcessVideoSource::OpenStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!m_valid || stream < 0 || stream >= GetStreamCount() ||
        stream >= static_cast<int>(m_inputInfo.size())) {
        return false;
    }
    const MRPSTREAMINFO* input = m_inputInfo[static_cast<std::size_t>(stream)].get();
    // The input stream is opened before the filters, and closed again if they refuse, since a
    // failed acquire must leave nothing open. Resetting m_lastRead makes the next video read look
    // for a key frame.
    const auto acquire = [this, stream, input] {
        if (!GetManager()->OpenStream(m_input, stream, input)) {
            return false;
        }
        if (!m_process.Open(FilterKindOfStream(input), input)) {
            GetManager()->CloseStream(m_input, stream, input);
            return false;
        }
        m_lastRead = -1;
        return true;
    };
    return OpenCounted(stream, wanted, acquire, [this, stream] { Release(stream); });
}

bool HXProcessVideoSource::CloseStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    return CloseCounted(stream, wanted, [this, stream] { Release(stream); });
}

// Undoes acquire in reverse order: the filters let go before the input stream they were opened on
// is closed.
void HXProcessVideoSource::Release(int stream) {
    if (stream < static_cast<int>(m_inputInfo.size())) {
        const MRPSTREAMINFO* input = m_inputInfo[static_cast<std::size_t>(stream)].get();
        m_process.Close(FilterKindOfStream(input));
        GetManager()->CloseStream(m_input, stream, input);
    }
}

bool HXProcessVideoSource::AllKindsIndependent() const {
    for (int kind = 0; kind < HXFilterProcess::kKinds; ++kind) {
        if (!m_process.IsIndependent(kind)) {
            return false;
        }
    }
    return true;
}

// With m_first 100 and m_length 50, frame 0 maps to 100 and 49 to 149, while 50 is refused. The
// sum is made in 64 bits so that one past INT32_MAX is refused rather than wrapped.
bool HXProcessVideoSource::InputFrame(int32_t frame, int32_t& f) const {
    if (frame < 0 || (m_length >= 0 && frame >= m_length)) {
        return false;
    }
    const int64_t mapped = int64_t{frame} + m_first;
    if (mapped > INT32_MAX) {
        return false;
    }
    f = static_cast<int32_t>(mapped);
    return true;
}

bool HXProcessVideoSource::PlanRead(const HXWantedStreams& wanted, int32_t f,
                                    HXWantedStreams& inner, int32_t& start, bool& video) {
    inner = {};
    video = false;
    for (int i = 0; i < GetStreamCount() && i < kStreamSlots; ++i) {
        if (wanted[i] == nullptr) {
            continue;
        }
        if (GetOpenCount(i) == 0) {
            return false;
        }
        // The input is asked for its own format, not the caller's wanted one, because that is the
        // format the filters were opened with.
        inner[i] = m_inputInfo[static_cast<std::size_t>(i)].get();
        video = video || inner[i]->kind == MRP_STREAM_VIDEO;
    }
    start = f;
    // Only video needs a lead-in. After frame 10, frame 11 starts at 11; a jump to 20 with a key
    // frame at 15 starts at 15. Without a usable key frame, reading starts at the frame itself.
    if (video && (m_lastRead < 0 || f != m_lastRead + 1)) {
        int32_t key = f;
        if (GetManager()->GetKeyFrame(m_input, f, key) && key >= 0 && key <= f) {
            start = key;
        }
    }
    return true;
}

bool HXProcessVideoSource::ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out,
                                     int32_t frame, int32_t reserved, bool skip) {
    HXExclusiveLock lock(*this);
    // When no filter depends on other frames, a skipped frame need not be read at all. m_lastRead
    // stays as it was, so the next video read notices the gap and goes back to a key frame.
    if (skip && AllKindsIndependent()) {
        return true;
    }
    int32_t f = 0;
    HXWantedStreams inner{};
    int32_t start = 0;
    bool video = false;
    if (!InputFrame(frame, f) || !PlanRead(wanted, f, inner, start, video)) {
        return false;
    }
    // Every frame from the start to f passes the chain in order, so that filters which depend on
    // earlier frames see them; only the buffers of f are handed out.
    for (int32_t n = start; n <= f; ++n) {
        HXStreamBuffers delivered{};
        if (!GetManager()->ReadFrame(m_input, inner, delivered, n, -1, false)) {
            // After a failure the input's position is no longer known, so the next video read must
            // not count as carrying on.
            m_lastRead = -1;
            return false;
        }
        for (int i = 0; i < kStreamSlots; ++i) {
            if (inner[i] == nullptr || delivered[i] == nullptr) {
                continue;
            }
            std::lock_guard guard(StreamLock(i));
            HXStreamBuffer* buffer = delivered[i];
            // Filters count frames from the start of the stretch: with m_first 100, input frame
            // 103 is their frame 3. The last argument marks a frame whose result is not wanted.
            if (!m_process.Process(FilterKindOfStream(inner[i]), buffer, n - m_first,
                                   n < f || skip)) {
                m_lastRead = -1;
                return false;
            }
            if (n == f) {
                out[i] = buffer;
            }
        }
    }
    // A read of sound alone leaves the mark where it is, so it does not break a run of video
    // frames.
    if (video) {
        m_lastRead = f;
    }
    return HXVideoSource::ReadFrame(wanted, out, frame, reserved, skip);
}

bool HXProcessVideoSource::CanReadConcurrently(const HXConcurrentReadDecisions& below) {
    // Every part must agree: this source's formats, its filters, the base class's stages and the
    // sources below it.
    HXExclusiveLock lock(*this);
    return m_valid && m_process.CanProcessConcurrently() && StagesAreStateless() &&
           InputAllowsConcurrentReads(m_input, below);
}

bool HXProcessVideoSource::ReadFrameConcurrently(const HXWantedStreams& wanted,
                                                 HXStreamBuffers& out, int32_t frame,
                                                 HXFrameScratch& scratch) {
    int32_t f = 0;
    if (!InputFrame(frame, f)) {
        return false;
    }
    // The scratch object tells which pass this is. The fetching pass only reads the input and
    // returns with out unfilled; the other pass filters and converts.
    if (scratch.Fetching()) {
        // In order, one frame at a time: the input is read just as ReadFrame reads it, and the
        // frames before `f` pass no filter there either (the chain's frames are independent).
        HXExclusiveLock lock(*this);
        HXWantedStreams inner{};
        int32_t start = 0;
        bool video = false;
        if (!PlanRead(wanted, f, inner, start, video)) {
            return false;
        }
        for (int32_t n = start; n <= f; ++n) {
            HXStreamBuffers delivered{};
            scratch.SetDiscarding(n < f);
            const bool read =
                GetManager()->ReadFrameConcurrently(m_input, inner, delivered, n, scratch);
            // Switched off before the result is looked at, so that a failed read does not leave
            // the scratch object discarding.
            scratch.SetDiscarding(false);
            if (!read) {
                m_lastRead = -1;
                return false;
            }
        }
        if (video) {
            m_lastRead = f;
        }
        return true;
    }
    // This pass takes no exclusive lock, so that frames can be worked on side by side. It must
    // therefore change no member, m_lastRead included, and it asks for f alone because the lead-in
    // belonged to the fetching pass.
    HXWantedStreams inner{};
    for (int i = 0; i < GetStreamCount() && i < kStreamSlots; ++i) {
        if (wanted[i] != nullptr) {
            inner[i] = m_inputInfo[static_cast<std::size_t>(i)].get();
        }
    }
    HXStreamBuffers delivered{};
    if (!GetManager()->ReadFrameConcurrently(m_input, inner, delivered, f, scratch)) {
        return false;
    }
    for (int i = 0; i < kStreamSlots; ++i) {
        if (inner[i] == nullptr || delivered[i] == nullptr) {
            continue;
        }
        HXStreamBuffer* buffer = delivered[i];
        if (!m_process.ProcessConcurrently(FilterKindOfStream(inner[i]), buffer, scratch)) {
            return false;
        }
        out[i] = buffer;
    }
    return ConvertConcurrently(wanted, out, scratch);
}

bool HXProcessVideoSource::GetKeyFrame(int32_t frame, int32_t& key) {
    // Each frame may be asked for directly, because ReadFrame goes back to the input's key frame
    // by itself.
    key = frame;
    return true;
}

bool HXProcessVideoSource::GetFirstFrame(int stream, int32_t& frame) {
    int32_t input = 0;
    if (!GetManager()->GetFirstFrame(m_input, stream, input)) {
        return false;
    }
    // An input that begins before the stretch gives 0. With m_first 100, an input whose stream
    // starts at 130 gives 30.
    frame = std::max(0, input - m_first);
    return true;
}

bool HXProcessVideoSource::GetLastFrame(int stream, int32_t& frame) {
    int32_t input = 0;
    if (!GetManager()->GetLastFrame(m_input, stream, input)) {
        return false;
    }
    frame = input - m_first;
    // An input ending at 299 with m_first 100 gives 199, which a length of 50 cuts to 49.
    if (m_length >= 0) {
        frame = std::min(frame, m_length - 1);
    }
    return true;
}

bool HXProcessVideoSource::HasOptions(int32_t, int32_t, uint32_t) {
    HXExclusiveLock lock(*this);
    HXEditFilter* filter = m_process.FirstFilter();
    return filter != nullptr && !m_internal && filter->GetEditFilterInfo().optionsSize != 0;
}

bool HXProcessVideoSource::HasAbout(int32_t, int32_t, uint32_t) {
    HXExclusiveLock lock(*this);
    HXEditFilter* filter = m_process.FirstFilter();
    return filter != nullptr && filter->HasAboutBox();
}

bool HXProcessVideoSource::ModifyOptions(HXWindow parent, int32_t, int32_t, uint32_t) {
    // The wait comes before the lock: reading and closing need that lock too, so waiting while
    // holding it would keep other threads from finishing.
    if (!GetIdleEvent().Wait(m_idleWaitMs)) {
        return false;
    }
    HXExclusiveLock lock(*this);
    HXEditFilter* filter = m_process.FirstFilter();
    if (filter != nullptr && !m_internal) {
        filter->ModifyOptions(parent);
    }
    // The outcome of the dialog is not looked at; the formats are worked out again in either case,
    // since new options may change what the filter puts out.
    m_process.Renegotiate();
    Refresh();
    return true;
}

bool HXProcessVideoSource::ShowAbout(HXWindow parent, int32_t, int32_t, uint32_t) {
    HXExclusiveLock lock(*this);
    HXEditFilter* filter = m_process.FirstFilter();
    return filter != nullptr && filter->DisplayAboutBox(parent);
}

void HXProcessVideoSource::Describe(int32_t, int32_t, uint32_t, std::string& text) {
    HXExclusiveLock lock(*this);
    if (HXEditFilter* filter = m_process.FirstFilter()) {
        filter->GetName(text);
    }
}

bool HXProcessVideoSource::CanBeRemoved(int32_t, int32_t) {
    HXExclusiveLock lock(*this);
    HXEditFilter* filter = m_process.FirstFilter();
    // A filter that changes the format has to stay, because without it later stages would be given
    // another format.
    return filter == nullptr || !filter->HasCapability(MRP_CAP_CHANGES_FORMAT);
}

bool HXProcessVideoSource::CanChangeInput(int32_t, int32_t, uint32_t) {
    return true;
}

bool HXProcessVideoSource::SetInput(int input) {
    if (!GetIdleEvent().Wait(m_idleWaitMs)) {
        return false;
    }
    HXExclusiveLock lock(*this);
    // Only forgets the old input's formats. With the list empty OpenStream refuses every stream
    // until Refresh has rebuilt it for the new input.
    m_inputInfo.clear();
    SetStreamInfo({});
    m_input = input;
    m_lastRead = -1;
    return true;
}

void HXProcessVideoSource::ListInputs(std::vector<int>& inputs) const {
    inputs.push_back(m_input);
}
