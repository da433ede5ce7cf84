/*
 * Reads a movie through a HXMovieReader and delivers its streams from buffers of its own. The
 * constructor opens the reader briefly to copy the descriptions; after that the reader is open
 * only while some stream is. m_opens counts the opens of each stream and m_importOpens the streams
 * that are open. ReadFrame has the reader fill the streams' records, lets the buffers accept them
 * and runs the base class stages on the result. Opening and closing take the object lock and then
 * the stream's read lock; ReadFrame itself takes just the read locks, which keep a buffer alive
 * while it is read.
 */
#include "HXImportVideoSource.h"

#include <algorithm>

#include "HXPackedBitmap.h"

namespace {

// Larger descriptions than this come from a damaged file or a broken filter.
constexpr uint32_t kMaxStreamInfoLength = 1u << 24;

} // namespace

HXImportVideoSource::HXImportVideoSource(HXVideoSourceManager* manager, int id,
                                         std::unique_ptr<HXMovieReader> reader, bool rendered)
    : HXVideoSource(manager, id), m_reader(std::move(reader)), m_rendered(rendered) {
    if (m_reader) {
        // Paired with the Release in the destructor. Without a reader neither is called.
        m_reader->Acquire();
        ReadDescriptions();
    }
}

HXImportVideoSource::~HXImportVideoSource() {
    if (!m_reader) {
        return;
    }
    // One Close is enough for any number of open streams, because Open is called only when
    // m_importOpens is zero.
    if (m_importOpens > 0) {
        m_reader->Close();
    }
    // Records go before the buffers that created them, and both before the reader is released.
    for (int i = 0; i < kStreamSlots; ++i) {
        m_records[i].reset();
        m_buffers[i].reset();
    }
    m_reader->Release();
    m_reader.reset();
}

void HXImportVideoSource::ReadDescriptions() {
    if (!m_reader->Open()) {
        return;
    }
    const MRPMOVIEINFO* movie = m_reader->GetMovieInfo();
    if (movie == nullptr) {
        m_reader->Close();
        return;
    }
    m_movieInfo = *movie;
    // The size field is set to this program's structure, whatever the reader put there.
    m_movieInfo.size = sizeof(MRPMOVIEINFO);
    // The arrays have kStreamSlots entries, so a larger count is cut to that and a negative one
    // becomes zero.
    const int streams = std::clamp(movie->streams, 0, kStreamSlots);
    m_movieInfo.streams = 0;
    for (int i = 0; i < streams; ++i) {
        uint32_t length = 0;
        // A missing or too small answer is raised to the minimum, so the fixed part of a
        // description has room.
        if (!m_reader->GetStreamInfoSize(i, length) || length < kMinStreamInfoLength) {
            length = kMinStreamInfoLength;
        }
        HXStreamInfoPtr info =
            length <= kMaxStreamInfoLength ? AllocateStreamInfo(length) : HXStreamInfoPtr();
        // A filter may not claim more than the block it was given.
        if (!info || !m_reader->GetStreamInfo(info.get(), i) ||
            MRPStreamInfoLength(info.get()) > length) {
            // One bad description makes the whole source invalid: if the second of three fails,
            // the first stays listed but OpenStream refuses it.
            m_valid = false;
            break;
        }
        AddStreamInfo(std::move(info));
        m_valid = true;
    }
    m_reader->Close();
    if (GetStreamCount() == 0) {
        m_valid = false;
    }
}

bool HXImportVideoSource::IsValid() const {
    return m_valid;
}

bool HXImportVideoSource::HasOpenStreams() const {
    HXExclusiveLock lock(*this);
    return std::any_of(m_opens.begin(), m_opens.end(), [](int count) { return count > 0; });
}

bool HXImportVideoSource::OpenStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    // Reset even if the open then fails; the next video read is not taken as a continuation.
    m_lastFrameRead = -1;
    if (!m_valid || stream < 0 || stream >= GetStreamCount()) {
        return false;
    }
    std::lock_guard guard(m_readLocks[stream]);
    if (m_opens[stream] == 0) {
        // The reader is shared by all streams: opening video and then sound calls Open once and
        // leaves m_importOpens at 2.
        if (m_importOpens == 0 && !m_reader->Open()) {
            return false;
        }
        ++m_importOpens;
        m_buffers[stream] = CreateStreamBuffer(GetStreamInfo(stream));
        // A missing buffer also gives a null record, so one test covers both failures. The
        // rollback closes the reader only if no other stream is using it.
        m_records[stream] = m_buffers[stream] ? m_buffers[stream]->CreateStreamData() : nullptr;
        if (!m_records[stream]) {
            m_buffers[stream].reset();
            if (--m_importOpens == 0) {
                m_reader->Close();
            }
            return false;
        }
    }
    ++m_opens[stream];
    if (!HXVideoSource::OpenStream(stream, wanted)) {
        // Undo the count so that the stream is as it was before the call.
        --m_opens[stream];
        if (m_opens[stream] == 0) {
            m_records[stream].reset();
            m_buffers[stream].reset();
            if (--m_importOpens == 0) {
                m_reader->Close();
            }
        }
        return false;
    }
    return true;
}

bool HXImportVideoSource::CloseStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!IsSlot(stream)) {
        return false;
    }
    {
        std::lock_guard guard(m_readLocks[stream]);
        if (m_opens[stream] < 1) {
            return false;
        }
        if (m_opens[stream] == 1) {
            // The last open stream closes the reader while its record and buffer still exist; they
            // are dropped afterwards.
            if (m_importOpens == 1) {
                m_reader->Close();
            }
            --m_importOpens;
            m_records[stream].reset();
            m_buffers[stream].reset();
        }
        --m_opens[stream];
    }
    return HXVideoSource::CloseStream(stream, wanted);
}

// Gives the frame at which reading must start and sets `video` if a video stream is wanted. The
// first dependent stream that is wanted in independent form and is out of sequence decides. After
// frame 20, frame 21 starts at 21, while frame 30 with its key frame at 24 starts at 24.
int32_t HXImportVideoSource::StartFrame(const HXWantedStreams& wanted, int32_t frame, bool& video) {
    const int32_t last = m_lastFrameRead.load();
    for (int i = 0; i < GetStreamCount(); ++i) {
        if (wanted[i] == nullptr) {
            continue;
        }
        const MRPSTREAMINFO* native = m_streamInfo[i].get();
        if (native->kind != MRP_STREAM_VIDEO) {
            continue;
        }
        video = true;
        const bool inSequence = last >= 0 && frame == last + 1;
        // A caller that wants the dependent format gets the single frame as stored, so going back
        // to a key frame is needed only for decoded output.
        if (native->independentFrames != 1 && !inSequence && wanted[i]->independentFrames == 1) {
            int32_t key = frame;
            if (m_reader->GetNearestKeyFrame(i, frame, key) && key >= 0 && key <= frame) {
                return key;
            }
            return frame;
        }
    }
    return frame;
}

bool HXImportVideoSource::ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out,
                                    int32_t frame, int32_t reserved, bool skip) {
    // Held until the function returns, by whichever path. The loop locks in ascending stream
    // order, so two reads of overlapping streams cannot each wait for the other.
    std::array<std::unique_lock<std::recursive_mutex>, kStreamSlots> guards;
    // A skipped read succeeds without touching the reader, the outputs or the position.
    if (skip) {
        return true;
    }
    if (frame < 0) {
        return false;
    }
    const int streams = GetStreamCount();
    HXWantedStreams asked{};
    for (int i = 0; i < kStreamSlots; ++i) {
        if (wanted[i] == nullptr) {
            continue;
        }
        guards[i] = std::unique_lock(m_readLocks[i]);
        // The open count is checked after locking, because CloseStream changes it under the same
        // lock.
        if (i >= streams || m_opens[i] == 0) {
            return false;
        }
        asked[i] = wanted[i];
    }
    bool video = false;
    const int32_t start = StartFrame(asked, frame, video);

    std::array<MRPSTREAMDATA*, kStreamSlots> records{};
    for (int i = 0; i < streams; ++i) {
        // The position in this array is the stream number, so streams not asked for keep a null
        // entry instead of being left out.
        records[i] = asked[i] != nullptr ? m_records[i].get() : nullptr;
    }
    bool delivered = false;
    for (int32_t n = start; n <= frame; ++n) {
        for (int i = 0; i < streams; ++i) {
            if (asked[i] != nullptr && m_buffers[i]) {
                // The reader writes into the records, so they are prepared again for each frame,
                // not once per call.
                m_buffers[i]->PrepareStreamData(*m_records[i]);
                m_buffers[i]->SetPalette(asked[i]);
            }
        }
        if (!m_reader->ReadData(std::span(records.data(), static_cast<std::size_t>(streams)), n)) {
            continue;
        }
        for (int i = 0; i < kStreamSlots; ++i) {
            if (asked[i] != nullptr && records[i] != nullptr && m_buffers[i]) {
                m_buffers[i]->AcceptStreamData(*records[i]);
                out[i] = m_buffers[i].get();
            } else {
                // A stream whose record entry is null after the read is dropped for the remaining
                // frames of this call, and its output is null.
                out[i] = nullptr;
                asked[i] = nullptr;
                records[i] = nullptr;
            }
        }
        // Every decoded frame passes the conversion stages, so a decompressor sees them all.
        if (HXVideoSource::ReadFrame(asked, out, n, reserved, false)) {
            delivered = true;
        }
    }
    if (!delivered) {
        // After a failure the next dependent read goes back to a key frame.
        m_lastFrameRead = -1;
        return false;
    }
    // A successful sound read leaves the position alone: video 5, sound 5, video 6 still counts as
    // in sequence.
    if (video) {
        m_lastFrameRead = frame;
    }
    return true;
}

bool HXImportVideoSource::MayTradeDelivered(int stream, const HXStreamBuffer& delivered) const {
    // A filter writes every pixel of the frame it reads into the record's block; colour tables
    // are set again only as far as the description goes, so frames with one stay put.
    return IsSlot(stream) && m_buffers[stream].get() == &delivered &&
           delivered.Kind() == MRP_STREAM_VIDEO &&
           static_cast<const HXPackedBitmap&>(delivered).BitCount() > 8;
}

bool HXImportVideoSource::GetKeyFrame(int32_t frame, int32_t& key) {
    HXExclusiveLock lock(*this);
    // The question is put to stream 0 of the reader. Without a reader the answer is false and
    // `key` is left as it was.
    return m_reader && m_reader->GetNearestKeyFrame(0, frame, key);
}

bool HXImportVideoSource::GetFirstFrame(int, int32_t& frame) {
    frame = 0;
    return true;
}

bool HXImportVideoSource::GetLastFrame(int, int32_t& frame) {
    HXExclusiveLock lock(*this);
    // Frames count from zero: 100 frames end at 99, and an empty movie gives -1.
    frame = m_movieInfo.frames - 1;
    return true;
}

bool HXImportVideoSource::HasAbout(int32_t, int32_t, uint32_t) {
    HXExclusiveLock lock(*this);
    return m_reader && m_reader->HasAboutBox();
}

bool HXImportVideoSource::ShowAbout(HXWindow parent, int32_t, int32_t, uint32_t) {
    HXExclusiveLock lock(*this);
    return m_reader && m_reader->DisplayAboutBox(parent);
}

bool HXImportVideoSource::Refresh() {
    // The descriptions were copied once in the constructor, and nothing is read again here.
    return true;
}
