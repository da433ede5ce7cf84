/*
 * Presents one stream of an input source as a one-stream movie with another frame duration. Build
 * takes the length and format from the input and, when frames are to be repeated or dropped, makes
 * a table from output frame to input frame; ReadFrame maps through it and has the manager read the
 * input. Opens, closes and reads hand the caller's description down, so format conversion happens
 * in the input. The open count kept here drives the idle event and lets ReadFrame refuse a stream
 * that is not open.
 */
#include "HXVideoFrameRateConversionSource.h"

#include "HXFrameRateTable.h"
#include "HXVideoSourceManager.h"

HXVideoFrameRateConversionSource::HXVideoFrameRateConversionSource(HXVideoSourceManager* manager,
                                                                   int id, int input,
                                                                   int inputStream,
                                                                   uint32_t newDuration,
                                                                   bool dropDuplicate)
    : HXVideoSource(manager, id), m_input(input), m_inputStream(inputStream),
      m_duration(newDuration), m_dropDuplicate(dropDuplicate) {
    m_valid = Build();
}

// Runs from the constructor and again from Refresh. Without m_dropDuplicate, 100 frames of 100000
// us set to 50000 us stay 100 frames and play in 5 s instead of 10 s; with it, the table decides
// the frame count.
bool HXVideoFrameRateConversionSource::Build() {
    HXExclusiveLock lock(*this);
    HXVideoSourceManager* manager = GetManager();
    const MRPMOVIEINFO* movie = manager != nullptr ? manager->GetMovieInfo(m_input) : nullptr;
    HXStreamInfoPtr info =
        manager != nullptr ? manager->CopyStreamInfo(m_input, m_inputStream) : nullptr;
    if (movie == nullptr || !info || m_duration == 0 || m_duration == MRP_NO_FRAME_RATE) {
        return false;
    }
    int32_t frames = movie->frames;
    m_table.clear();
    if (m_dropDuplicate) {
        m_table = MakeFrameRateTable(movie->frames, movie->frameDuration, m_duration);
        if (m_table.empty()) {
            return false;
        }
        frames = static_cast<int32_t>(m_table.size());
    }
    HXStreamInfoArray streams;
    streams.push_back(std::move(info));
    SetStreamInfo(std::move(streams));
    m_movieInfo.size = sizeof(MRPMOVIEINFO);
    m_movieInfo.frames = frames;
    m_movieInfo.frameDuration = m_duration;
    return true;
}

bool HXVideoFrameRateConversionSource::IsValid() const {
    return m_valid;
}

bool HXVideoFrameRateConversionSource::HasOpenStreams() const {
    return GetManager() != nullptr && GetManager()->HasOpenStreams(m_input);
}

bool HXVideoFrameRateConversionSource::OpenStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    // Stream 0 is the only stream here, whatever its index in the input. The input must accept the
    // open before it is counted.
    if (!m_valid || stream != 0 || !GetManager()->OpenStream(m_input, m_inputStream, wanted)) {
        return false;
    }
    if (m_opens++ == 0) {
        GetIdleEvent().ResetEvent();
    }
    return true;
}

bool HXVideoFrameRateConversionSource::CloseStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (stream != 0 || m_opens == 0 || !GetManager()->CloseStream(m_input, m_inputStream, wanted)) {
        return false;
    }
    if (--m_opens == 0) {
        GetIdleEvent().Set();
    }
    return true;
}

int32_t HXVideoFrameRateConversionSource::InputFrame(int32_t frame) const {
    // Without a table, or for a number outside it, the frame number passes unchanged. If entry 3
    // holds 1, output frame 3 shows input frame 1.
    if (m_table.empty() || frame < 0 || static_cast<std::size_t>(frame) >= m_table.size()) {
        return frame;
    }
    return m_table[static_cast<std::size_t>(frame)];
}

bool HXVideoFrameRateConversionSource::ReadFrame(const HXWantedStreams& wanted,
                                                 HXStreamBuffers& out, int32_t frame,
                                                 int32_t reserved, bool skip) {
    if (wanted[0] == nullptr) {
        out[0] = nullptr;
        return true;
    }
    if (frame < 0 || frame >= m_movieInfo.frames || m_opens == 0 || !IsSlot(m_inputStream)) {
        return false;
    }
    HXWantedStreams inputWanted{};
    // The input expects the request in its own slot, so slot 0 here becomes slot m_inputStream
    // there, and the delivered buffer is moved back to slot 0 below.
    inputWanted[m_inputStream] = wanted[0];
    HXStreamBuffers inputOut{};
    const int32_t mappedReserved = reserved == -1 ? -1 : InputFrame(reserved);
    if (!GetManager()->ReadFrame(m_input, inputWanted, inputOut, InputFrame(frame), mappedReserved,
                                 skip)) {
        return false;
    }
    out[0] = inputOut[m_inputStream];
    out[1] = nullptr;
    return true;
}

bool HXVideoFrameRateConversionSource::GetKeyFrame(int32_t frame, int32_t& key) {
    key = frame;
    return true;
}

bool HXVideoFrameRateConversionSource::GetFirstFrame(int, int32_t& frame) {
    frame = 0;
    return true;
}

bool HXVideoFrameRateConversionSource::GetLastFrame(int, int32_t& frame) {
    frame = m_movieInfo.frames - 1;
    return true;
}

void HXVideoFrameRateConversionSource::Describe(int32_t, int32_t, uint32_t, std::string& text) {
    text = DescribeFrameRateConversion(m_duration);
}

bool HXVideoFrameRateConversionSource::Refresh() {
    // The input is refreshed first because Build copies its frame count and stream description.
    if (GetManager() == nullptr || !GetManager()->Refresh(m_input)) {
        return false;
    }
    m_valid = Build();
    return m_valid;
}

void HXVideoFrameRateConversionSource::ListInputs(std::vector<int>& inputs) const {
    inputs.push_back(m_input);
}
