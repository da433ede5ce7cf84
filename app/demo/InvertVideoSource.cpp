/*
 * Offers the streams of another source, m_input, with the same timing but inverted video; other
 * streams pass through unchanged. The constructor copies the input's descriptions, OpenStream
 * opens the input in that native format and makes a buffer for video, ReadFrame inverts into the
 * buffer, and CloseStream releases both after the last close. Frame numbers are the input's own,
 * so requests for key, first and last frames are forwarded as they are.
 */
#include "InvertVideoSource.h"

#include "HXPackedBitmap.h"
#include "HXVideoSourceManager.h"

InvertVideoSource::InvertVideoSource(HXVideoSourceManager* manager, int id, int input)
    : HXVideoSource(manager, id), m_input(input) {
    m_valid = CopyInputDescriptions();
}

bool InvertVideoSource::CopyInputDescriptions() {
    const MRPMOVIEINFO* info = GetManager()->GetMovieInfo(m_input);
    if (info == nullptr) {
        return false;
    }
    // Collected locally and stored only when every copy has succeeded, so a failure leaves the
    // previous descriptions in place.
    HXStreamInfoArray streams;
    for (int stream = 0; stream < info->streams && stream < kStreamSlots; ++stream) {
        HXStreamInfoPtr copy = GetManager()->CopyStreamInfo(m_input, stream);
        if (!copy) {
            return false;
        }
        streams.push_back(std::move(copy));
    }
    m_movieInfo.frames = info->frames;
    m_movieInfo.frameDuration = info->frameDuration;
    SetStreamInfo(std::move(streams));
    return true;
}

bool InvertVideoSource::OpenStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!IsSlot(stream) || stream >= GetStreamCount()) {
        return false;
    }
    // The input is opened once per stream, however many opens this source gets; later opens share
    // it and its buffer.
    const bool first = GetOpenCount(stream) == 0;
    const MRPSTREAMINFO* native = GetStreamInfo(stream);
    if (first) {
        // The input delivers in our own format, so any conversion happens once, up here.
        if (!GetManager()->OpenStream(m_input, stream, native)) {
            return false;
        }
        if (native->kind == MRP_STREAM_VIDEO) {
            m_buffers[stream] = CreateStreamBuffer(native);
        }
    }
    if (!HXVideoSource::OpenStream(stream, wanted)) {
        // Undoes only what this call set up; with earlier opens still active the input must stay
        // open.
        if (first) {
            m_buffers[stream].reset();
            GetManager()->CloseStream(m_input, stream, native);
        }
        return false;
    }
    return true;
}

bool InvertVideoSource::CloseStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!IsSlot(stream) || !HXVideoSource::CloseStream(stream, wanted)) {
        return false;
    }
    // The input and the buffer are kept until no opens are left.
    if (GetOpenCount(stream) == 0) {
        m_buffers[stream].reset();
        GetManager()->CloseStream(m_input, stream, GetStreamInfo(stream));
    }
    return true;
}

bool InvertVideoSource::ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out,
                                  int32_t frame, int32_t reserved, bool skip) {
    HXWantedStreams fromInput{};
    for (int i = 0; i < kStreamSlots; ++i) {
        if (wanted[i] != nullptr) {
            if (GetOpenCount(i) == 0) {
                return false;
            }
            // Asks for the native format, whatever the caller wanted, because the input was opened
            // with it.
            fromInput[i] = GetStreamInfo(i);
        }
    }
    HXStreamBuffers delivered{};
    if (!GetManager()->ReadFrame(m_input, fromInput, delivered, frame, -1, skip)) {
        return false;
    }
    for (int i = 0; i < kStreamSlots; ++i) {
        if (wanted[i] == nullptr || delivered[i] == nullptr) {
            continue;
        }
        std::lock_guard guard(StreamLock(i));
        if (delivered[i]->Kind() != MRP_STREAM_VIDEO || !m_buffers[i]) {
            out[i] = delivered[i];
            continue;
        }
        auto& from = static_cast<HXPackedBitmap&>(*delivered[i]);
        auto& to = static_cast<HXPackedBitmap&>(*m_buffers[i]);
        // The loop below indexes both images by one size, so the sizes have to match.
        if (from.GetImageSize() != to.GetImageSize()) {
            return false;
        }
        to.SetPalette(GetStreamInfo(i));
        for (uint32_t b = 0; b < to.GetImageSize(); ++b) {
            // 0 becomes 255 and 200 becomes 55.
            to.GetBits()[b] = static_cast<uint8_t>(255 - from.GetBits()[b]);
        }
        // This points at the source's own buffer, which the next read overwrites and the last
        // close frees.
        out[i] = m_buffers[i].get();
    }
    return HXVideoSource::ReadFrame(wanted, out, frame, reserved, skip);
}

bool InvertVideoSource::GetKeyFrame(int32_t frame, int32_t& key) {
    return GetManager()->GetKeyFrame(m_input, frame, key);
}

bool InvertVideoSource::GetFirstFrame(int stream, int32_t& frame) {
    return GetManager()->GetFirstFrame(m_input, stream, frame);
}

bool InvertVideoSource::GetLastFrame(int stream, int32_t& frame) {
    return GetManager()->GetLastFrame(m_input, stream, frame);
}

bool InvertVideoSource::Refresh() {
    HXExclusiveLock lock(*this);
    // The input goes first so that the copy sees its new descriptions; if its refresh fails,
    // nothing is copied.
    return GetManager()->Refresh(m_input) && CopyInputDescriptions();
}

void InvertVideoSource::Describe(int32_t, int32_t, uint32_t, std::string& text) {
    text = "Invert";
}
