/*
 * Maps each requested frame to a frame of one input, mirrored within the range for streams whose
 * kind is in the mask and merely shifted for the others. Descriptions are copied from the input
 * first; they fix the frame count that the mapping and the range checks rely on. Streams must be
 * open before they are read, and the input is opened, read and closed with this source's own
 * descriptions. Reading comes in an ordinary form, under a lock per stream, and a concurrent one
 * that runs in a fetch and a process pass. Both reverse masked sound inside each frame and leave
 * conversion to the base class.
 */
#include "HXReverseVideoSource.h"

#include "HXDecodedStreamInfo.h"
#include "HXSoundBuffer.h"
#include "HXVideoSourceManager.h"

HXReverseVideoSource::HXReverseVideoSource(HXVideoSourceManager* manager, int id, int input,
                                           uint32_t mask, int32_t firstFrame, int32_t length)
    : HXVideoSource(manager, id), m_mask(mask), m_input(input), m_firstFrame(firstFrame),
      m_length(length) {
    m_valid = CopyDescriptions();
}

bool HXReverseVideoSource::CopyDescriptions() {
    HXExclusiveLock lock(*this);
    const MRPMOVIEINFO* info =
        GetManager() != nullptr ? GetManager()->GetMovieInfo(m_input) : nullptr;
    if (info == nullptr || m_firstFrame < 0) {
        return false;
    }
    m_movieInfo = *info;
    // A given length is used as it stands; a negative one runs to the input's end. With 100 input
    // frames and a first frame of 30 that leaves 70, and a start past the end leaves 0.
    if (m_length >= 0) {
        m_movieInfo.frames = m_length;
    } else {
        m_movieInfo.frames = std::max(0, info->frames - m_firstFrame);
    }
    // Collected apart and installed only when every stream has been copied, so a failure leaves
    // the earlier stream descriptions in place.
    HXStreamInfoArray streams;
    for (int stream = 0; stream < info->streams && stream < kStreamSlots; ++stream) {
        HXStreamInfoPtr decoded =
            CopyDecodedStreamInfo(GetManager()->GetStreamInfo(m_input, stream));
        if (!decoded) {
            return false;
        }
        streams.push_back(std::move(decoded));
    }
    SetStreamInfo(std::move(streams));
    return true;
}

int32_t HXReverseVideoSource::InputFrame(int stream, int32_t frame) const {
    const MRPSTREAMINFO* info =
        stream >= 0 && stream < GetStreamCount() ? m_streamInfo[stream].get() : nullptr;
    if (info != nullptr && (info->kind & m_mask) != 0) {
        // With 10 frames starting at input frame 20, frame 0 shows 29 and frame 9 shows 20. An
        // unmasked stream shows 20 for frame 0.
        return (m_movieInfo.frames - 1 - frame) + m_firstFrame;
    }
    return frame + m_firstFrame;
}

bool HXReverseVideoSource::OpenStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!m_valid || stream < 0 || stream >= GetStreamCount()) {
        return false;
    }
    const MRPSTREAMINFO* own = GetStreamInfo(stream);
    // The input is opened with `own`, not `wanted`; turning that into the wanted format is this
    // source's work. The second action is the matching close.
    return OpenCounted(
        stream, wanted,
        [this, stream, own] { return GetManager()->OpenStream(m_input, stream, own); },
        [this, stream, own] { GetManager()->CloseStream(m_input, stream, own); });
}

bool HXReverseVideoSource::CloseStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    return CloseCounted(stream, wanted, [this, stream] {
        GetManager()->CloseStream(m_input, stream, GetStreamInfo(stream));
    });
}

bool HXReverseVideoSource::ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out,
                                     int32_t frame, int32_t reserved, bool skip) {
    if (frame < 0 || frame >= m_movieInfo.frames) {
        return false;
    }
    // Streams are fetched one by one because the same frame number can mean different input
    // frames: one mirrored, the next only shifted. A failure part way leaves earlier entries of
    // `out` filled.
    for (int i = 0; i < GetStreamCount() && i < kStreamSlots; ++i) {
        if (wanted[i] == nullptr) {
            continue;
        }
        // Held until this stream is done, so it covers the fetch and the in-place reversal, while
        // other streams remain free.
        std::lock_guard guard(StreamLock(i));
        if (GetOpenCount(i) == 0) {
            return false;
        }
        HXWantedStreams inner{};
        HXStreamBuffers delivered{};
        inner[i] = m_streamInfo[i].get();
        if (!GetManager()->ReadFrame(m_input, inner, delivered, InputFrame(i, frame), -1, skip)) {
            return false;
        }
        out[i] = delivered[i];
        // Frames in reverse order with samples still running forwards would jump at every frame
        // boundary. Testing the buffer's own kind is what justifies the cast below.
        if (out[i] != nullptr && out[i]->Kind() == MRP_STREAM_SOUND &&
            (m_streamInfo[i]->kind & m_mask) != 0) {
            static_cast<HXSoundBuffer*>(out[i])->ReverseSamples();
        }
    }
    return HXVideoSource::ReadFrame(wanted, out, frame, reserved, skip);
}

bool HXReverseVideoSource::CanReadConcurrently(const HXConcurrentReadDecisions& below) {
    HXExclusiveLock lock(*this);
    // Needs valid descriptions, stages that keep no state between frames, and an input that allows
    // concurrent reads as well.
    return m_valid && StagesAreStateless() && InputAllowsConcurrentReads(m_input, below);
}

// Called for both passes with the same frame mapping. The fetch pass checks the open counts, and
// sound is reversed in the process pass only; doing it in both could turn the samples forwards
// again.
bool HXReverseVideoSource::ReadFrameConcurrently(const HXWantedStreams& wanted,
                                                 HXStreamBuffers& out, int32_t frame,
                                                 HXFrameScratch& scratch) {
    if (frame < 0 || frame >= m_movieInfo.frames) {
        return false;
    }
    for (int i = 0; i < GetStreamCount() && i < kStreamSlots; ++i) {
        if (wanted[i] == nullptr) {
            continue;
        }
        // The fetch pass has checked; the process pass takes no lock.
        if (scratch.Fetching() && GetOpenCount(i) == 0) {
            return false;
        }
        HXWantedStreams inner{};
        HXStreamBuffers delivered{};
        inner[i] = m_streamInfo[i].get();
        if (!GetManager()->ReadFrameConcurrently(m_input, inner, delivered, InputFrame(i, frame),
                                                 scratch)) {
            return false;
        }
        out[i] = delivered[i];
        // What the process pass is given belongs to this frame's scratch alone.
        if (!scratch.Fetching() && out[i] != nullptr && out[i]->Kind() == MRP_STREAM_SOUND &&
            (m_streamInfo[i]->kind & m_mask) != 0) {
            static_cast<HXSoundBuffer*>(out[i])->ReverseSamples();
        }
    }
    return ConvertConcurrently(wanted, out, scratch);
}

bool HXReverseVideoSource::GetKeyFrame(int32_t frame, int32_t& key) {
    // Each frame counts as its own key, so callers need not read earlier frames first. Reaching
    // the matching input frame is left to the input.
    key = frame;
    return true;
}

bool HXReverseVideoSource::GetFirstFrame(int stream, int32_t& frame) {
    int32_t input = 0;
    if (!GetManager()->GetFirstFrame(m_input, stream, input)) {
        return false;
    }
    // An input starting at frame 0 with a range from 20 would give -20, so the result is held at
    // 0.
    frame = std::max(0, input - m_firstFrame);
    return true;
}

bool HXReverseVideoSource::GetLastFrame(int stream, int32_t& frame) {
    int32_t input = 0;
    if (!GetManager()->GetLastFrame(m_input, stream, input)) {
        return false;
    }
    // Past the range there is nothing to deliver, whatever the input has after it.
    frame = std::min(input - m_firstFrame, m_movieInfo.frames - 1);
    return true;
}

bool HXReverseVideoSource::Refresh() {
    // CopyDescriptions takes this lock again, so it has to be re-entrant. The input is refreshed
    // first, because the copy reads its new descriptions; if that fails, the old ones and the
    // validity stay.
    HXExclusiveLock lock(*this);
    if (!GetManager()->Refresh(m_input)) {
        return false;
    }
    m_valid = CopyDescriptions();
    return m_valid;
}

void HXReverseVideoSource::ListInputs(std::vector<int>& inputs) const {
    // Appends without clearing, so one list can gather the inputs of several sources.
    inputs.push_back(m_input);
}
