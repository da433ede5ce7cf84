/*
 * Presents one stream of an input source as stream 0 in a target format. The constructor copies
 * the target description and picks a conversion; opening then takes the input stream, an output
 * buffer and the conversion, and Release gives them back. A read adds the frame offset, fetches
 * the input frame through the manager, converts it and passes the result to the base class for its
 * own stages. ReadFrame writes into m_output under the object lock, while ReadFrameConcurrently
 * writes into buffers of the caller's scratch, so several frames can be converted at once.
 */
#include "HXFormatConversionVideoSource.h"

#include "HXVideoSourceManager.h"

HXFormatConversionVideoSource::HXFormatConversionVideoSource(HXVideoSourceManager* manager, int id,
                                                             int input, int inputStream,
                                                             const MRPSTREAMINFO* target,
                                                             int32_t frameOffset,
                                                             int32_t frameCount)
    : HXVideoSource(manager, id), m_input(input), m_inputStream(inputStream),
      m_frameOffset(frameOffset) {
    if (const MRPMOVIEINFO* info = manager != nullptr ? manager->GetMovieInfo(input) : nullptr) {
        m_movieInfo = *info;
    }
    // Any negative count keeps the input's number of frames; zero is taken literally.
    if (frameCount >= 0) {
        m_movieInfo.frames = frameCount;
    }
    if (HXStreamInfoPtr copy = ::CopyStreamInfo(target)) {
        AddStreamInfo(std::move(copy));
    }
    // The movie description copied above carries the input's stream count, but a single stream is
    // offered here.
    m_movieInfo.streams = 1;
    if (manager != nullptr && target != nullptr) {
        m_conversion = CreateConversionStream(manager->GetStreamInfo(input, inputStream), target);
    }
}

bool HXFormatConversionVideoSource::OpenStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (stream != 0 || GetStreamCount() != 1) {
        return false;
    }
    // Forgetting the position makes the next read of a dependent stream start at a key frame
    // again.
    m_lastRead = -1;
    // Takes the input stream first, then the buffer, then the conversion. A failure after the
    // input stream was opened closes it again, so a failed open holds nothing.
    const auto acquire = [this] {
        if (!CanConvert() || !GetManager()->OpenStream(m_input, m_inputStream, nullptr)) {
            return false;
        }
        m_output = CreateStreamBuffer(GetStreamInfo(0));
        if (!m_output || !m_conversion->Open()) {
            m_output.reset();
            GetManager()->CloseStream(m_input, m_inputStream, nullptr);
            return false;
        }
        m_conversionOpen = true;
        // ReadFrameConcurrently works from this copy, so its process pass need not ask the manager
        // for the description.
        m_native = ::CopyStreamInfo(GetManager()->GetStreamInfo(m_input, m_inputStream));
        return true;
    };
    return OpenCounted(0, wanted, acquire, [this] { Release(); });
}

bool HXFormatConversionVideoSource::CloseStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    return stream == 0 && CloseCounted(0, wanted, [this] { Release(); });
}

void HXFormatConversionVideoSource::Release() {
    // The flag is set only after a successful Open, so Close is called once for each Open that
    // worked.
    if (m_conversionOpen) {
        m_conversion->Close();
        m_conversionOpen = false;
    }
    GetManager()->CloseStream(m_input, m_inputStream, nullptr);
    m_output.reset();
    m_native.reset();
}

bool HXFormatConversionVideoSource::ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out,
                                              int32_t frame, int32_t reserved, bool skip) {
    HXExclusiveLock lock(*this);
    if (wanted[0] == nullptr) {
        return HXVideoSource::ReadFrame(wanted, out, frame, reserved, skip);
    }
    // m_inputStream indexes the wanted and delivered arrays below, so its range is checked before
    // either is touched.
    if (GetOpenCount(0) == 0 || !m_output || m_inputStream < 0 || m_inputStream >= kStreamSlots) {
        return false;
    }
    // The sum is formed in 64 bits because it can pass the 32-bit range: frame 2147483647 with
    // offset 1 gives 2147483648 and is refused, while frame 3 with offset 10 reads input frame 13.
    const int64_t mapped = int64_t{frame} + m_frameOffset;
    if (frame < 0 || mapped > INT32_MAX) {
        return false;
    }
    const auto f = static_cast<int32_t>(mapped);
    const MRPSTREAMINFO* native = GetManager()->GetStreamInfo(m_input, m_inputStream);
    if (native == nullptr) {
        return false;
    }
    // A dependent video frame needs its predecessors decoded first. With m_lastRead 9, frame 10 is
    // read alone; frame 14 with its key frame at 12 reads 12, 13 and 14. If no usable key frame is
    // reported, only the frame itself is tried.
    int32_t start = f;
    if (native->kind == MRP_STREAM_VIDEO && native->independentFrames != 1 &&
        (m_lastRead < 0 || f != m_lastRead + 1)) {
        int32_t key = f;
        if (GetManager()->GetKeyFrame(m_input, f, key) && key >= 0 && key <= f) {
            start = key;
        }
    }
    HXWantedStreams inner{};
    inner[m_inputStream] = native;
    // The frame asked for must itself come through: an earlier frame converted on the way to
    // it is not an answer.
    bool converted = false;
    // Each frame on the way overwrites m_output, so after the loop it holds the last one
    // converted. A frame that cannot be read does not stop the loop.
    for (int32_t n = start; n <= f; ++n) {
        HXStreamBuffers delivered{};
        converted = false;
        if (!GetManager()->ReadFrame(m_input, inner, delivered, n, -1, false)) {
            continue;
        }
        if (delivered[m_inputStream] != nullptr &&
            m_conversion->Convert(*delivered[m_inputStream], *m_output, false)) {
            converted = true;
        }
    }
    if (!converted) {
        // The conversion's state is unknown after a failure, so the next read must not count as
        // the following frame.
        m_lastRead = -1;
        return false;
    }
    // The caller receives this source's own buffer, which the next ReadFrame overwrites and
    // Release destroys.
    out[0] = m_output.get();
    if (native->kind == MRP_STREAM_VIDEO) {
        m_lastRead = f;
    }
    return HXVideoSource::ReadFrame(wanted, out, frame, reserved, skip);
}

bool HXFormatConversionVideoSource::CanReadConcurrently(const HXConcurrentReadDecisions& below) {
    // The process pass converts without a lock, so neither the conversion nor the base class
    // stages may carry state between frames. m_native is set only while the stream is open, which
    // makes the answer false before that.
    HXExclusiveLock lock(*this);
    // Independent input frames: ReadFrame then reads only the frame asked for.
    return CanConvert() && m_conversion->IsStateless() && m_native &&
           m_native->independentFrames == 1 && StagesAreStateless() &&
           InputAllowsConcurrentReads(m_input, below);
}

bool HXFormatConversionVideoSource::ReadFrameConcurrently(const HXWantedStreams& wanted,
                                                          HXStreamBuffers& out, int32_t frame,
                                                          HXFrameScratch& scratch) {
    if (wanted[0] == nullptr) {
        return ConvertConcurrently(wanted, out, scratch);
    }
    // The fetch pass checks the open count; the process pass takes no lock.
    if ((scratch.Fetching() && GetOpenCount(0) == 0) || !m_native || m_inputStream < 0 ||
        m_inputStream >= kStreamSlots) {
        return false;
    }
    const int64_t mapped = int64_t{frame} + m_frameOffset;
    if (frame < 0 || mapped > INT32_MAX) {
        return false;
    }
    const auto f = static_cast<int32_t>(mapped);
    HXWantedStreams inner{};
    inner[m_inputStream] = m_native.get();
    HXStreamBuffers delivered{};
    // Both passes send the same request down the chain; the scratch's pass decides whether the
    // input reads or hands out what was kept.
    const bool read = GetManager()->ReadFrameConcurrently(m_input, inner, delivered, f, scratch);
    // Fetching ends here without converting. The lock covers m_lastRead, which ReadFrame also
    // uses; the process pass leaves it alone.
    if (scratch.Fetching()) {
        HXExclusiveLock lock(*this);
        m_lastRead = read && m_native->kind == MRP_STREAM_VIDEO ? f : -1;
        return read;
    }
    if (!read || delivered[m_inputStream] == nullptr) {
        return false;
    }
    // Frames processed at the same time would overwrite each other in m_output, so the target
    // comes from this frame's scratch.
    HXStreamBuffer* output = scratch.Buffer(m_streamInfo[0].get());
    if (output == nullptr || !m_conversion->Convert(*delivered[m_inputStream], *output, false)) {
        return false;
    }
    // The input is given back only after Convert has read it; earlier, Buffer could have handed
    // out the same block as the output.
    scratch.GiveBack(delivered[m_inputStream]);
    out[0] = output;
    return ConvertConcurrently(wanted, out, scratch);
}

bool HXFormatConversionVideoSource::GetKeyFrame(int32_t frame, int32_t& key) {
    // Each frame counts as its own key frame, because ReadFrame goes back to the input's key frame
    // by itself.
    key = frame;
    return true;
}

bool HXFormatConversionVideoSource::GetFirstFrame(int stream, int32_t& frame) {
    int32_t input = 0;
    if (stream != 0 || !GetManager()->GetFirstFrame(m_input, m_inputStream, input)) {
        return false;
    }
    // Reverses the mapping of ReadFrame: input frame 10 with offset 10 is frame 0 here.
    frame = input - m_frameOffset;
    return true;
}

bool HXFormatConversionVideoSource::GetLastFrame(int stream, int32_t& frame) {
    int32_t input = 0;
    if (stream != 0 || !GetManager()->GetLastFrame(m_input, m_inputStream, input)) {
        return false;
    }
    frame = input - m_frameOffset;
    return true;
}

bool HXFormatConversionVideoSource::Refresh() {
    HXExclusiveLock lock(*this);
    if (!GetManager()->Refresh(m_input) || GetStreamCount() != 1) {
        return false;
    }
    // An open conversion is in use and stays. Only a closed source gets a new one, chosen for the
    // format the input has after its own refresh.
    if (GetOpenCount(0) > 0) {
        return CanConvert();
    }
    m_conversion = CreateConversionStream(GetManager()->GetStreamInfo(m_input, m_inputStream),
                                          GetStreamInfo(0));
    return CanConvert();
}

void HXFormatConversionVideoSource::ListInputs(std::vector<int>& inputs) const {
    inputs.push_back(m_input);
}
