/*
 * Makes up a video stream and a sound stream from the frame number alone. The constructor
 * registers the picture description first and the sound second, so video is stream 0 and sound is
 * stream 1. A stream's buffer lives from its first open to its last close; ReadFrame fills it and
 * hands out a pointer, while this source keeps ownership. A stream must therefore be open before
 * it is read.
 */
#include "SyntheticMovieSource.h"

#include <cstring>

#include "HXPackedBitmap.h"
#include "HXSoundBuffer.h"

SyntheticMovieSource::SyntheticMovieSource(HXVideoSourceManager* manager, int id,
                                           const Shape& shape)
    : HXVideoSource(manager, id) {
    m_movieInfo.frames = shape.frames;
    m_movieInfo.frameDuration = shape.frameDuration;
    std::array<MRPRGBQUAD, 256> grey{};
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        // Entry i is grey level i, so a pixel's byte is also its brightness.
        grey[static_cast<std::size_t>(i)] = MRPRGBQUAD{v, v, v, 0};
    }
    AddStreamInfo(
        MakeVideoStreamInfo(MakeImageHeader(shape.width, shape.height, 8), grey.data(), 256));
    // Rounds to the nearest whole sample: 22050 Hz at 66666 microseconds a frame is 1469.99, so
    // 1470. The 64-bit product matters, as 96000 Hz at that duration would overflow 32 bits.
    const auto samplesPerFrame = static_cast<uint32_t>(
        (uint64_t{shape.sampleRate} * shape.frameDuration + 500000) / 1000000);
    AddStreamInfo(MakeSoundStreamInfo(MakePcmFormat(shape.sampleRate, 1, 8), samplesPerFrame));
}

bool SyntheticMovieSource::OpenStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!IsSlot(stream) || stream >= GetStreamCount()) {
        return false;
    }
    // Read before the base class is asked to open, so it tells whether this call creates the
    // buffer or shares an existing one.
    const bool first = GetOpenCount(stream) == 0;
    if (first) {
        m_buffers[stream] = CreateStreamBuffer(GetStreamInfo(stream));
    }
    if (!HXVideoSource::OpenStream(stream, wanted)) {
        // Earlier openers may still use a buffer that this call did not make.
        if (first) {
            m_buffers[stream].reset();
        }
        return false;
    }
    return true;
}

bool SyntheticMovieSource::CloseStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!IsSlot(stream) || !HXVideoSource::CloseStream(stream, wanted)) {
        return false;
    }
    if (GetOpenCount(stream) == 0) {
        m_buffers[stream].reset();
    }
    return true;
}

bool SyntheticMovieSource::ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out,
                                     int32_t frame, int32_t reserved, bool skip) {
    if (frame < 0 || frame >= m_movieInfo.frames) {
        return false;
    }
    // The value wraps after 256 frames: frame 256 gives 0 again, like frame 0.
    const auto value = static_cast<int>(frame & 0xFF);
    for (int i = 0; i < kStreamSlots; ++i) {
        if (wanted[i] == nullptr) {
            continue;
        }
        std::lock_guard guard(StreamLock(i));
        HXStreamBuffer* buffer = m_buffers[i].get();
        if (GetOpenCount(i) == 0 || buffer == nullptr) {
            return false;
        }
        if (buffer->Kind() == MRP_STREAM_VIDEO) {
            auto& bitmap = static_cast<HXPackedBitmap&>(*buffer);
            std::memset(bitmap.GetBits(), value, bitmap.GetImageSize());
        } else {
            auto& sound = static_cast<HXSoundBuffer&>(*buffer);
            // Unsigned 8-bit sound is silent at 0x80, and the remainder keeps samples within 0x80
            // to 0xBF: frame 3 gives 0x83, frame 64 gives 0x80 again.
            std::memset(sound.GetData(), 0x80 + value % 64, sound.GetCapacityBytes());
            sound.SetValidLength(sound.GetCapacityBytes());
        }
        out[i] = buffer;
    }
    return HXVideoSource::ReadFrame(wanted, out, frame, reserved, skip);
}

bool SyntheticMovieSource::GetKeyFrame(int32_t frame, int32_t& key) {
    // No picture depends on an earlier one, so each frame is its own key frame.
    key = frame;
    return true;
}

bool SyntheticMovieSource::GetFirstFrame(int stream, int32_t& frame) {
    if (stream < 0 || stream >= GetStreamCount()) {
        return false;
    }
    frame = 0;
    return true;
}

bool SyntheticMovieSource::GetLastFrame(int stream, int32_t& frame) {
    if (stream < 0 || stream >= GetStreamCount()) {
        return false;
    }
    frame = m_movieInfo.frames - 1;
    return true;
}

void SyntheticMovieSource::Describe(int32_t, int32_t, uint32_t, std::string& text) {
    text = "Synthetic movie";
}
