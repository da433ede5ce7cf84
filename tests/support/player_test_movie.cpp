/*
 * Supplies a made-up movie whose pictures carry their own frame number, and a sink that checks and
 * logs what a player shows. OpenStream makes a stream's buffer, ReadFrame fills it and hands out a
 * pointer to it, and the last CloseStream frees it, so a stream must be open before it is read.
 * PresentFrame decodes the number ReadFrame wrote and compares it with the announced one. The read
 * log and the sink's log each have their own mutex, so tests can look while other threads work.
 */
#include "player_test_movie.h"

#include <cstring>
#include <thread>

#include "HXPackedBitmap.h"
#include "HXSoundBuffer.h"
#include "HXStreamInfo.h"

namespace {
// The limit shared by the sink's waits and Eventually. A wait ends as soon as its condition holds,
// so only a failing one takes this long.
constexpr auto kPatience = std::chrono::seconds(10);
}

PlayerTestSource::PlayerTestSource(HXVideoSourceManager* manager, int id, PlayerTestShape shape)
    : HXVideoSource(manager, id), m_shape(std::move(shape)) {
    m_movieInfo.frames = m_shape.frames;
    m_movieInfo.frameDuration = m_shape.frameDuration;
    if (m_shape.video) {
        std::array<MRPRGBQUAD, 256> grey{};
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<uint8_t>(i);
            grey[static_cast<std::size_t>(i)] = MRPRGBQUAD{v, v, v, 0};
        }
        AddStreamInfo(MakeVideoStreamInfo(MakeImageHeader(m_shape.width, m_shape.height, 8),
                                          grey.data(), 256));
    }
    if (m_shape.sound) {
        // Samples in one frame, the duration being in microseconds: 8000 * 20000 / 1000000 = 160.
        // The product is taken in 64 bits because 48000 * 100000 would already overflow 32.
        const auto samples =
            static_cast<uint32_t>(uint64_t{m_shape.sampleRate} * m_shape.frameDuration / 1000000);
        MRPWAVEFORMATEX format = MakePcmFormat(m_shape.sampleRate, 1, m_shape.soundBits);
        format.wFormatTag = m_shape.soundTag;
        AddStreamInfo(MakeSoundStreamInfo(format, samples));
    }
}

bool PlayerTestSource::OpenStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!IsSlot(stream) || stream >= GetStreamCount()) {
        return false;
    }
    // Taken before the base class opens the stream. Only an opening from closed makes the buffer
    // or drops it on failure; a later opener that fails must leave it to those still using it.
    const bool first = GetOpenCount(stream) == 0;
    if (const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(wanted)) {
        m_wantedSound = *format;
    }
    if (first) {
        m_buffers[stream] = CreateStreamBuffer(GetStreamInfo(stream));
        ++m_begins;
    }
    if (!HXVideoSource::OpenStream(stream, wanted)) {
        if (first) {
            m_buffers[stream].reset();
        }
        return false;
    }
    return true;
}

bool PlayerTestSource::CloseStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!IsSlot(stream) || !HXVideoSource::CloseStream(stream, wanted)) {
        return false;
    }
    // With two openers, the first close leaves the count at 1 and the buffer in place.
    if (GetOpenCount(stream) == 0) {
        m_buffers[stream].reset();
    }
    return true;
}

bool PlayerTestSource::ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                                 int32_t reserved, bool skip) {
    for (int i = 0; i < kStreamSlots; ++i) {
        if (wanted[i] == nullptr) {
            continue;
        }
        {
            // Logged before any check, so failed reads show up too. The log lock ends with this
            // block, so Reads() need not wait out the delay below.
            std::lock_guard log(m_logLock);
            m_reads.push_back({i, frame, skip});
        }
        std::lock_guard guard(StreamLock(i));
        HXStreamBuffer* buffer = m_buffers[i].get();
        if (frame < 0 || frame >= m_shape.frames || GetOpenCount(i) == 0 || buffer == nullptr) {
            return false;
        }
        if (buffer->Kind() == MRP_STREAM_VIDEO) {
            if (m_shape.videoReadDelay.count() > 0) {
                std::this_thread::sleep_for(m_shape.videoReadDelay);
            }
            if (m_shape.failingFrames.count(frame) != 0) {
                return false;
            }
            if (m_shape.pictureless.count(frame) != 0) {
                if (!m_stray) {
                    m_stray =
                        CreateStreamBuffer(MakeSoundStreamInfo(MakePcmFormat(8000, 1, 8), 8).get());
                }
                out[i] = m_stray.get();
                continue;
            }
            auto& bitmap = static_cast<HXPackedBitmap&>(*buffer);
            // Low byte everywhere, then the high byte over the second pixel, in this order. Frame
            // 300 gives 44 in the first and 1 in the second, which PresentFrame reads back as 44 +
            // 256.
            std::memset(bitmap.GetBits(), frame & 0xFF, bitmap.GetImageSize());
            bitmap.GetBits()[1] = static_cast<uint8_t>(frame >> 8);
        } else {
            auto& sound = static_cast<HXSoundBuffer&>(*buffer);
            std::memset(sound.GetData(), frame & 0xFF, sound.GetCapacityBytes());
            sound.SetValidLength(sound.GetCapacityBytes());
        }
        out[i] = buffer;
    }
    return HXVideoSource::ReadFrame(wanted, out, frame, reserved, skip);
}

bool PlayerTestSource::GetKeyFrame(int32_t frame, int32_t& key) {
    key = frame;
    return true;
}

bool PlayerTestSource::GetFirstFrame(int stream, int32_t& frame) {
    frame = 0;
    return stream >= 0 && stream < GetStreamCount();
}

bool PlayerTestSource::GetLastFrame(int stream, int32_t& frame) {
    frame = m_shape.frames - 1;
    return stream >= 0 && stream < GetStreamCount();
}

MRPWAVEFORMATEX PlayerTestSource::WantedSoundFormat() const {
    HXExclusiveLock lock(*this);
    return m_wantedSound;
}

std::vector<PlayerTestRead> PlayerTestSource::Reads() const {
    std::lock_guard log(m_logLock);
    return m_reads;
}

std::vector<int32_t> PlayerTestSource::ReadsOf(int stream) const {
    std::vector<int32_t> frames;
    // Works on the copy from Reads(), which takes the log lock itself; holding it here as well
    // would deadlock.
    for (const PlayerTestRead& read : Reads()) {
        if (read.stream == stream) {
            frames.push_back(read.frame);
        }
    }
    return frames;
}

void PlayerTestSource::ClearReads() {
    std::lock_guard log(m_logLock);
    m_reads.clear();
}

const HXStreamBuffer* PlayerTestSource::VideoBuffer() {
    // Slot 0 is video when the shape has it, as the constructor adds that stream first. The result
    // is null while the stream is closed.
    std::lock_guard guard(StreamLock(0));
    return m_buffers[0].get();
}

PlayerTestMovie::PlayerTestMovie(const PlayerTestShape& shape) {
    auto made = std::make_unique<PlayerTestSource>(&manager, manager.NextId(), shape);
    source = made.get();
    const int index = manager.AddSource(std::move(made));
    manager.AddActiveEntry(index, "Load: test movie", true, 0, -1, kMaskBoth);
}

void RecordingSink::PresentFrame(const HXPackedBitmap& frame, int32_t number) {
    {
        // The picture must be the frame the player says it is.
        const int32_t shown = frame.GetBits()[0] | frame.GetBits()[1] << 8;
        std::lock_guard guard(m_lock);
        // A mismatch is logged as -2. Only the buffer's address is kept, for comparing, so the log
        // does not preserve the pixels.
        m_log.push_back({shown == number ? shown : -2, {}, &frame});
    }
    m_changed.notify_all();
}

void RecordingSink::PresentMessage(std::string_view text) {
    {
        std::lock_guard guard(m_lock);
        m_log.push_back({-1, std::string(text), nullptr});
    }
    m_changed.notify_all();
}

std::vector<RecordingSink::Shown> RecordingSink::Log() const {
    std::lock_guard guard(m_lock);
    return m_log;
}

std::vector<int32_t> RecordingSink::Frames() const {
    std::vector<int32_t> frames;
    for (const Shown& shown : Log()) {
        // -2 stays in, so a wrong picture spoils a comparison with the expected frames.
        if (shown.frame != -1) {
            frames.push_back(shown.frame);
        }
    }
    return frames;
}

std::vector<std::string> RecordingSink::Messages() const {
    std::vector<std::string> messages;
    for (const Shown& shown : Log()) {
        if (shown.frame == -1) {
            messages.push_back(shown.message);
        }
    }
    return messages;
}

// The test runs under the sink's lock, so it must not call Log() or another locking method. The
// whole log is searched, so an item shown before the call counts; Clear() first to wait for a new
// one.
bool RecordingSink::WaitFor(const std::function<bool(const Shown&)>& test) {
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, kPatience, [&] {
        for (const Shown& shown : m_log) {
            if (test(shown)) {
                return true;
            }
        }
        return false;
    });
}

bool RecordingSink::WaitForFrame(int32_t frame) {
    return WaitFor([frame](const Shown& shown) { return shown.frame == frame; });
}

bool RecordingSink::WaitForFrameFrom(int32_t frame) {
    return WaitFor([frame](const Shown& shown) { return shown.frame >= frame; });
}

// Messages count as well as pictures.
bool RecordingSink::WaitForCount(std::size_t count) {
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, kPatience, [&] { return m_log.size() >= count; });
}

void RecordingSink::Clear() {
    std::lock_guard guard(m_lock);
    m_log.clear();
}

bool TestHost::GetSelection(int32_t& selectionFirst, int32_t& selectionLast) const {
    // The default 0 to -1 is no selection and leaves the outputs untouched; equal ends select one
    // frame.
    if (last < first) {
        return false;
    }
    selectionFirst = first;
    selectionLast = last;
    return true;
}

// The condition is tried before the clock, so it runs at least once, and a slow one can overrun
// the limit.
bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
