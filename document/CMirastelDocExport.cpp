// The export engine: every save, render and clipboard copy writes the movie through here.
// An export goes through named phases: choose the streams, agree on their format, fix the
// range, open the streams, read the first frame and open the filter, write the frames, close.
// With more than one thread the frames are read on a thread of their own ahead of the writer,
// and a chain whose sources all allow it is read for several frames at once. Such a chain is
// read in two steps at any thread count, into each frame's own scratch, so that what a save
// holds depends on the frames in flight and not on the length of the history. A cancel is
// honoured between the phases as well as between the frames.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "CMirastelDoc.h"
#include "HXExportFilter.h"
#include "HXExportFrame.h"
#include "HXExportReadAhead.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"
#include "HXThreadPool.h"
#include "mrprowstride.h"

namespace {

using Kind = HXExportFailure::Kind;

// The streams opened on a source, closed again however the export ends.
class OpenedStreams {
public:
    OpenedStreams(HXVideoSourceManager& manager, int source)
        : m_manager(manager), m_source(source) {}
    ~OpenedStreams() {
        for (int s = 0; s < kStreamSlots; ++s) {
            if (m_wanted[s] != nullptr) {
                m_manager.CloseStream(m_source, s, m_wanted[s]);
            }
        }
    }
    OpenedStreams(const OpenedStreams&) = delete;
    OpenedStreams& operator=(const OpenedStreams&) = delete;

    bool Open(int stream, const MRPSTREAMINFO* info) {
        if (!m_manager.OpenStream(m_source, stream, info)) {
            return false;
        }
        m_wanted[stream] = info;
        return true;
    }

private:
    HXVideoSourceManager& m_manager;
    int m_source;
    HXWantedStreams m_wanted{};
};

// The streams an export writes, described in the format the filter asked for.
struct ExportStreams {
    std::array<HXStreamInfoPtr, kStreamSlots> kept;
    std::array<MRPSTREAMINFO*, kStreamSlots> described{};
    int count = 0;
    int video = -1;

    std::span<MRPSTREAMINFO* const> Described() const {
        return std::span(described.data(), static_cast<std::size_t>(count));
    }
    HXWantedStreams Wanted() const {
        HXWantedStreams wanted{};
        for (int s = 0; s < count; ++s) {
            wanted[s] = kept[s].get();
        }
        return wanted;
    }
};

// The source's streams the mask and the filter both take; the first video stream among them
// is the one reconciled.
ExportStreams ChooseStreams(HXVideoSource& current, uint32_t mask, const MRPEXPORTINFO& info) {
    ExportStreams streams;
    streams.count = std::min(current.GetStreamCount(), kStreamSlots);
    for (int s = 0; s < streams.count; ++s) {
        HXStreamInfoPtr copy = current.CopyStreamInfo(s);
        if (copy && (copy->kind & mask) != 0 && (copy->kind & info.streamTypes) != 0) {
            if (copy->kind == MRP_STREAM_VIDEO && streams.video < 0) {
                streams.video = s;
            }
            streams.kept[s] = std::move(copy);
            streams.described[s] = streams.kept[s].get();
        }
    }
    return streams;
}

// Gives an 8-bit description the colour table of the frame delivered in it.
void CopyDeliveredPalette(const HXStreamBuffer* delivered, MRPSTREAMINFO* info) {
    const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info);
    if (delivered == nullptr || header == nullptr || header->biBitCount != 8 ||
        delivered->Kind() != MRP_STREAM_VIDEO) {
        return;
    }
    const auto* frame = static_cast<const HXPackedBitmap*>(delivered);
    const uint32_t count = std::min(frame->GetColourCount(), StreamInfoColourCount(info));
    if (frame->GetColours() != nullptr && count > 0) {
        std::memcpy(const_cast<MRPRGBQUAD*>(StreamInfoColours(info)), frame->GetColours(),
                    count * sizeof(MRPRGBQUAD));
    }
}

// What `frames` frames of the kept streams take without compression.
uint64_t UncompressedBytes(const ExportStreams& streams, int32_t frames) {
    uint64_t perFrame = 0;
    for (const HXStreamInfoPtr& info : streams.kept) {
        if (const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info.get())) {
            perFrame += MRPRowStride(header->biWidth, header->biBitCount) *
                        static_cast<uint64_t>(std::abs(int64_t{header->biHeight}));
        } else if (const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(info.get())) {
            perFrame += uint64_t{StreamInfoSamplesPerFrame(info.get())} * format->nBlockAlign;
        }
    }
    return perFrame * static_cast<uint64_t>(std::max(frames, 0));
}

// Reads frames through the chain into export frames. A stream that delivers nothing for a
// frame (sound shorter than the video) is written as black or silence.
class ChainReader {
public:
    ChainReader(HXVideoSourceManager& manager, int source, const ExportStreams& streams)
        : m_manager(manager), m_source(source), m_streams(streams), m_wanted(streams.Wanted()) {}

    // Reads frame `frame`; `keep` copies the records' bytes so that the chain may read on.
    void Read(int32_t frame, HXExportFrame& into, bool keep) {
        HXVideoSource* current = m_manager.GetSource(m_source);
        if (current == nullptr) {
            into.SetStatus(HXExportFrame::Status::Unreadable);
            return;
        }
        // Nobody else reads this source between the read and the copy of its buffers.
        HXExclusiveLock lock(*current);
        m_delivered = HXStreamBuffers{};
        if (!m_manager.ReadFrame(m_source, m_wanted, m_delivered, frame, frame + 1, false)) {
            into.SetStatus(HXExportFrame::Status::Unreadable);
            return;
        }
        for (int s = 0; s < m_streams.count; ++s) {
            if (!m_streams.kept[s]) {
                continue;
            }
            HXStreamBuffer* buffer = m_delivered[s] != nullptr ? m_delivered[s] : Blank(s);
            if (buffer == nullptr || !(keep ? into.Keep(s, *buffer) : into.Refer(s, *buffer))) {
                into.SetStatus(HXExportFrame::Status::Unwritable);
                return;
            }
        }
    }
    // What the last read delivered, before any blank stood in.
    const HXStreamBuffers& Delivered() const { return m_delivered; }

    // The fetch of a concurrent read: in frame order, one frame at a time.
    void Fetch(int32_t frame, HXExportFrame& into) {
        HXFrameScratch& scratch = into.Scratch();
        scratch.BeginFetch();
        HXStreamBuffers delivered{};
        if (!m_manager.ReadFrameConcurrently(m_source, m_wanted, delivered, frame, scratch) ||
            scratch.Failed()) {
            into.SetStatus(HXExportFrame::Status::Unreadable);
        }
    }
    // The rest of a concurrent read, for several frames at once. The records point into the
    // frame's own scratch, which nothing changes until the frame is written: no copy.
    // `deliveredOut`, when given, receives what the chain delivered.
    void Finish(int32_t frame, HXExportFrame& into, HXStreamBuffers* deliveredOut = nullptr) {
        HXFrameScratch& scratch = into.Scratch();
        scratch.BeginProcess();
        HXStreamBuffers local{};
        HXStreamBuffers& delivered = deliveredOut != nullptr ? *deliveredOut : local;
        delivered = HXStreamBuffers{};
        if (!m_manager.ReadFrameConcurrently(m_source, m_wanted, delivered, frame, scratch)) {
            into.SetStatus(HXExportFrame::Status::Unreadable);
            return;
        }
        for (int s = 0; s < m_streams.count; ++s) {
            if (!m_streams.kept[s]) {
                continue;
            }
            HXStreamBuffer* buffer = delivered[s] != nullptr ? delivered[s] : m_blanks[s].get();
            if (buffer == nullptr || !into.Refer(s, *buffer)) {
                into.SetStatus(HXExportFrame::Status::Unwritable);
                return;
            }
        }
    }
    // Both steps, one after the other on the calling thread.
    void ReadInSteps(int32_t frame, HXExportFrame& into, HXStreamBuffers* delivered = nullptr) {
        Fetch(frame, into);
        if (into.GetStatus() == HXExportFrame::Status::Read) {
            Finish(frame, into, delivered);
        }
    }
    // Makes the blanks before frames are read in two steps (on several threads, which only
    // read them).
    void MakeBlanks() {
        for (int s = 0; s < m_streams.count; ++s) {
            if (m_streams.kept[s]) {
                Blank(s);
            }
        }
    }

private:
    HXStreamBuffer* Blank(int stream) {
        if (!m_blanks[stream]) {
            m_blanks[stream] = CreateStreamBuffer(m_streams.kept[stream].get());
            if (m_blanks[stream]) {
                m_blanks[stream]->Clear();
            }
        }
        return m_blanks[stream].get();
    }

    HXVideoSourceManager& m_manager;
    int m_source;
    const ExportStreams& m_streams;
    HXWantedStreams m_wanted;
    HXStreamBuffers m_delivered{};
    std::array<std::unique_ptr<HXStreamBuffer>, kStreamSlots> m_blanks;
};

// How the frames after the first are read.
enum class FeedMode {
    Serial,     // one at a time, just before each is written
    Ahead,      // in order on a thread of their own
    Concurrent, // several at once on the pool, fetched in order
};

// `inSteps`: the chain allows concurrent reads, and each frame is read in two steps into its
// own scratch, in whichever mode.
std::unique_ptr<HXExportReadAhead> MakeReadAhead(ChainReader& reader, FeedMode mode, bool inSteps,
                                                 HXExportReadAhead::Limits limits) {
    if (mode == FeedMode::Ahead) {
        if (inSteps) {
            return std::make_unique<HXExportReadAhead>(
                [&reader](int32_t f, HXExportFrame& into) { reader.ReadInSteps(f, into); }, limits);
        }
        return std::make_unique<HXExportReadAhead>(
            [&reader](int32_t f, HXExportFrame& into) { reader.Read(f, into, true); }, limits);
    }
    if (mode == FeedMode::Concurrent) {
        return std::make_unique<HXExportReadAhead>(
            [&reader](int32_t f, HXExportFrame& into) { reader.Fetch(f, into); },
            [&reader](int32_t f, HXExportFrame& into) { reader.Finish(f, into); }, limits);
    }
    return nullptr;
}

// Where the frames after the first come from: read one at a time just before they are written,
// or read ahead on a thread of their own.
class FrameFeed {
public:
    FrameFeed(ChainReader& reader, FeedMode mode, bool inSteps)
        : m_reader(reader), m_ahead(MakeReadAhead(reader, mode, inSteps, Limits())),
          m_inSteps(inSteps) {}

    bool ReadsAhead() const { return m_ahead != nullptr; }
    // Begins with frame `next`; with a thread when one starts, else in the writer's.
    void Start(int32_t next, int32_t last) {
        if (m_ahead && !m_ahead->Start(next, last)) {
            m_ahead.reset();
        }
    }
    // Frame `frame`, the one after the frame handed out before.
    HXExportFrame* Next(int32_t frame) {
        if (!m_ahead) {
            m_current.Reset(frame);
            if (m_inSteps) {
                m_reader.ReadInSteps(frame, m_current);
            } else {
                m_reader.Read(frame, m_current, false);
            }
            return &m_current;
        }
        m_ahead->Recycle(std::move(m_taken));
        m_taken = m_ahead->Next();
        return m_taken.get();
    }
    void Stop() {
        if (m_ahead) {
            m_ahead->Stop();
        }
    }

private:
    static HXExportReadAhead::Limits Limits() {
        // A few frames per thread: enough to ride out a slow frame, little memory held.
        const std::size_t threads = HXThreadPool::Shared().Threads();
        const std::size_t frames = std::clamp<std::size_t>(threads, 2, 8);
        // Read in two steps, a frame is being finished by each thread besides the fetching
        // one and another waits for each, and one more is being fetched.
        const std::size_t batch = std::clamp<std::size_t>(2 * threads - 1, 1, 31);
        return {frames, std::size_t{256} << 20, batch};
    }

    ChainReader& m_reader;
    std::unique_ptr<HXExportReadAhead> m_ahead;
    std::unique_ptr<HXExportFrame> m_taken;
    HXExportFrame m_current;
    bool m_inSteps;
};

// Writes frames first..last; the first one is already read and the feed started on the next.
// False with `failure` set when a frame could not be read or written; false alone when the
// user cancelled.
bool WriteFrames(HXExportFilter& filter, HXProgress& progress, const ExportStreams& streams,
                 HXExportFrame& firstFrame, FrameFeed& feed, int32_t first, int32_t last,
                 HXExportFailure& failure) {
    const uint64_t frameBytes = UncompressedBytes(streams, 1);
    for (int32_t f = first, n = 0; f <= last; ++f, ++n) {
        if (!progress.SetPos(f) || progress.IsCancelled()) {
            return false;
        }
        const HXExportFrame* frame = f == first ? &firstFrame : feed.Next(f);
        // A frame no stream can deliver is a read failure, never a black frame in the file.
        if (frame == nullptr || frame->GetStatus() == HXExportFrame::Status::Unreadable) {
            failure.kind = Kind::Unreadable;
            failure.frame = f;
            return false;
        }
        // What the filter's last failing call left in errno is the best word on why a file
        // could not be written; only what this call set counts.
        errno = 0;
        if (frame->GetStatus() != HXExportFrame::Status::Read ||
            !filter.WriteData(frame->Records(streams.count), n)) {
            failure.kind = Kind::Unwritten;
            failure.frame = f;
            failure.error = errno;
            return false;
        }
        failure.bytesLeft -= std::min(failure.bytesLeft, frameBytes);
    }
    return true;
}

} // namespace

bool CMirastelDoc::Export(HXExportFilter& filter, HXProgress& progress, int32_t first, int32_t last,
                          uint32_t mask, bool /*rendering*/) {
    StopPlayback();
    m_exportFailure = {};
    // A cancel ends the export in whichever phase it comes, with no failure of its own.
    const auto cancelled = [&progress] { return progress.IsCancelled(); };
    if (cancelled()) {
        return false;
    }
    auto fail = [this](Kind kind, int32_t frame = -1) {
        m_exportFailure.kind = kind;
        m_exportFailure.frame = frame;
        return false;
    };
    int source = m_manager.GetCurrentIndex();
    HXVideoSource* current = m_manager.GetCurrentSource();
    const MRPEXPORTINFO* exportInfo = filter.GetExportInfo();
    if (current == nullptr || exportInfo == nullptr) {
        return false;
    }
    MRPMOVIEINFO movie = *current->GetMovieInfo();
    if (mask == 0xFFFFFFFFu) {
        mask = kMaskBoth;
    }

    // Choose the streams and agree on their format.
    ExportStreams streams = ChooseStreams(*current, mask, *exportInfo);
    if (!filter.GetPreferredFormat(streams.Described())) {
        return fail(Kind::Refused);
    }
    if (streams.video >= 0) {
        const HXOutcome reconciled =
            ReconcileExportVideo(source, streams.video, streams.kept[streams.video].get());
        if (reconciled != HXOutcome::Done) {
            // The user's refusal ends the save like a cancel: no error message.
            if (reconciled == HXOutcome::Cancelled) {
                progress.Cancel();
                return false;
            }
            if (const MRPBITMAPINFOHEADER* header =
                    StreamInfoImageHeader(streams.kept[streams.video].get())) {
                m_exportFailure.width = header->biWidth;
                m_exportFailure.height = std::abs(header->biHeight);
                m_exportFailure.bitCount = header->biBitCount;
            }
            return fail(Kind::Unconverted);
        }
        if (m_manager.GetSource(source) == nullptr || cancelled()) {
            return false;
        }
    }

    // Fix the range.
    if (movie.frames <= 0) {
        return fail(Kind::NoFrames);
    }
    if (last < first) {
        first = 0;
        last = movie.frames - 1;
    }
    if (first < 0 || last >= movie.frames) {
        return false;
    }
    movie.frames = last - first + 1;
    m_exportFailure.bytesLeft = UncompressedBytes(streams, movie.frames);

    // Open the streams.
    OpenedStreams opened(m_manager, source);
    for (int s = 0; s < streams.count; ++s) {
        if (cancelled()) {
            return false;
        }
        if (streams.kept[s] && !opened.Open(s, streams.kept[s].get())) {
            return fail(Kind::Refused);
        }
    }

    // The first frame is read once, before the export opens, and written as it was read:
    // filters that carry state from frame to frame (error diffusion, colour caches) must see
    // each frame once and in order. An 8-bit movie's filter is given that frame's colours.
    ChainReader reader(m_manager, source, streams);
    const bool inSteps = m_manager.CanReadConcurrently(source, cancelled);
    if (cancelled()) {
        return false;
    }
    if (inSteps) {
        reader.MakeBlanks();
    }
    FeedMode mode = FeedMode::Serial;
    const unsigned threads = HXThreadPool::Shared().Threads();
    if (threads > 1 && first < last) {
        // With two threads a concurrent read finishes frames on one thread beside the reading
        // one, which gains less than reading ahead with the kernels' bands on both.
        mode = threads > 2 && inSteps ? FeedMode::Concurrent : FeedMode::Ahead;
    }
    FrameFeed feed(reader, mode, inSteps);
    HXExportFrame firstFrame;
    firstFrame.Reset(first);
    HXStreamBuffers firstDelivered{};
    if (inSteps) {
        reader.ReadInSteps(first, firstFrame, &firstDelivered);
    } else {
        reader.Read(first, firstFrame, feed.ReadsAhead());
        firstDelivered = reader.Delivered();
    }
    if (firstFrame.GetStatus() == HXExportFrame::Status::Unreadable) {
        return fail(Kind::Unreadable, first);
    }
    if (cancelled()) {
        return false;
    }
    if (streams.video >= 0) {
        CopyDeliveredPalette(firstDelivered[streams.video], streams.kept[streams.video].get());
    }
    // The next frames are read while the filter opens (an encoder's start can take a while);
    // what the filter is given is taken from the first frame above, before this.
    feed.Start(first + 1, last);
    if (!filter.Open(movie, streams.Described())) {
        return fail(Kind::Refused);
    }

    // Write the frames, then close the file whatever happened.
    progress.SetRange(first, last);
    const bool written =
        WriteFrames(filter, progress, streams, firstFrame, feed, first, last, m_exportFailure);
    feed.Stop();
    errno = 0;
    const bool closed = filter.Close();
    if (written && !closed) {
        m_exportFailure.error = errno;
        fail(Kind::Unwritten, last);
    }
    return written && closed;
}

HXOutcome CMirastelDoc::ReconcileExportVideo(int& source, int stream, MRPSTREAMINFO* wanted) {
    int newIndex = -1;
    int newStream = stream;
    int existingStream = stream;
    const MRPSTREAMINFO* existing = m_manager.GetStreamInfo(source, stream);
    return ReconcileVideo(m_manager, GetReconcileContext(), existing, wanted, newIndex, newStream,
                          source, existingStream);
}
