// The video thread: follows seeks while idle, and during play reads each frame, holds it until
// its due time and hands it to the sink.
#include <algorithm>

#include "HXBitmapConversionStream.h"
#include "HXPackedBitmap.h"
#include "HXPlayer.h"
#include "HXVideoSourceManager.h"

namespace {
// How long the streams stay open for stills after the last one.
constexpr uint32_t kStillsHoldMs = 3000;
} // namespace

// Alternates between stills and play until m_quit. Play is entered only with a request pending,
// video in use and the claim on m_videoIdle and m_videoDone granted; VideoPlayLoop sets both again
// as it ends.
void HXPlayer::VideoThread() {
    while (!m_quit) {
        if (m_playRequest != 0 && VideoPlays() && ClaimPlay(m_videoIdle, m_videoDone)) {
            VideoPlayLoop();
        } else {
            VideoIdle();
        }
    }
}

void HXPlayer::VideoIdle() {
    while (!m_quit && !(m_playRequest != 0 && VideoPlays())) {
        int32_t wait = 0;
        const int32_t seek = m_pendingSeek;
        if (seek != -1 && !m_playing) {
            {
                std::lock_guard guard(m_frameLock);
                m_currentFrame = seek;
            }
            m_videoFrame = seek;
            m_seekFree.Wait();
            {
                // A newer seek posted meanwhile stays pending for the next round.
                std::lock_guard guard(m_seekLock);
                int32_t expected = seek;
                m_pendingSeek.compare_exchange_strong(expected, -1);
            }
            // Reload forgets the converted frame, so a seek to the frame already on show still
            // reads it afresh.
            VideoStep(true, wait);
            WakeUp();
        }
        // The exchange merges several repaint requests into one. Without reload the step draws the
        // frame buffer again, and reads nothing if that already holds a good picture of
        // m_videoFrame.
        if (m_repaintRequest.exchange(false)) {
            VideoStep(false, wait);
        }
        // A seek that arrived during the step skips the wait, unless play is on. Otherwise the
        // first wait is limited: after 3000 ms without a wake-up the held streams are released,
        // and only then does the thread wait without a limit.
        if ((m_pendingSeek == -1 || m_playing) && !m_videoWake.Wait(kStillsHoldMs)) {
            ReleaseHeldStreams();
            m_videoWake.Wait();
        }
    }
}

// Runs one play from start to stop. The streams are opened and primed first, then the sound thread
// is met, and only then does the clock start. A failed start also runs down to the end, where the
// idle and done events are set.
void HXPlayer::VideoPlayLoop() {
    m_startFrame = m_currentFrame.load();
    m_videoFrame = m_currentFrame.load();
    m_direction = m_playRequest == 1 ? 1 : 0;
    m_speed = m_requestedSpeed.load();
    const bool opened = OpenStreams();
    if (opened) {
        PrimeVideo();
    }

    bool started = true;
    if (SoundPlays() && !Meet(m_videoReady, m_audioReady, m_videoWake, false)) {
        started = false;
        // The stop asked for was this start.
        m_playRequest = 0;
    }
    if (started) {
        m_playing = true;
        m_playRequest = 0;
        StartClock();
        PlayUntilStopped(true);
    }
    if (opened) {
        CloseStreams();
    }
    m_startFrame = 0;
    m_startTime = 0;
    if (m_stopRequest == 1 && !m_quit) {
        // The sound thread may have reached the end first: show where play ended.
        m_videoFrame = m_currentFrame.load();
        // No frame has the number -1, so the fetch cannot take the old contents of the frame
        // buffer for current.
        m_lastConverted = -1;
        FetchIntoFrameBuffer(false);
        DrawFrameBuffer(false);
    }
    // The stop request is cleared only after the sound thread is idle, so it stays visible while
    // that thread winds down.
    m_audioIdle.Wait();
    m_stopRequest = 0;
    m_playing = false;
    m_videoIdle.Set();
    WakeUp();
    m_videoDone.Set();
}

// Before the clock starts, the first frame to be read is read once: the decoder opens, or
// finds its place again after a still, while the sound is pre-rolled rather than while the
// frame is due. The still on the screen is the first frame shown, so the frame after it is
// the one read.
void HXPlayer::PrimeVideo() {
    m_lastDecoded = -1;
    if (!VideoPlays()) {
        return;
    }
    const int32_t first = m_videoFrame;
    int32_t frame = first;
    if (first == m_lastConverted && !m_emptyMark && !m_errorMark) {
        frame = m_direction == 1 ? first + 1 : first - 1;
        if (frame < m_segmentStart || frame > m_segmentEnd) {
            return;
        }
        // With a still of frame 10 on the screen, forward play reads 11 here and records 10 as
        // decoded. ForwardFetchAndDraw then returns at once for 10 and needs no key frame lookup
        // for 11.
        if (m_direction == 1) {
            m_lastDecoded = first;
        }
    }
    std::lock_guard use(m_videoUse);
    HXStreamBuffer* buffer = nullptr;
    ReadStream(m_videoStream, frame, false, buffer);
}

// Moves a running play to the target. The threads meet before the position changes and again after
// the clock restarts, so that both go on from the same place; the seek is cleared last. If the
// first meeting fails, nothing has moved and the result is false.
bool HXPlayer::VideoTakeSeek(int32_t target) {
    if (SoundPlays() && !Meet(m_videoSeekReady, m_audioSeekReady, m_videoWake, true)) {
        UnregisterSeekUser();
        return false;
    }
    MoveTo(m_videoFrame, target);
    StartClock();
    if (SoundPlays()) {
        Meet(m_videoReady, m_audioReady, m_videoWake, true);
    }
    ClearSeek(target);
    WakeUp();
    return true;
}

int32_t HXPlayer::FrameDueAt(int64_t now) const {
    const int64_t perFrame = m_frameDuration.load();
    if (perFrame <= 0) {
        return m_videoFrame;
    }
    // Times are in milliseconds and the frame duration in microseconds, hence the 1000. With 40000
    // per frame and speed 1, 200 ms give 5 frames: from start frame 100 that is 105 forwards or 95
    // backwards.
    const int64_t frames = (now - m_startTime) * m_speed * 1000 / perFrame;
    const int64_t frame = m_direction == 1 ? m_startFrame + frames : m_startFrame - frames;
    return static_cast<int32_t>(std::clamp<int64_t>(frame, INT32_MIN, INT32_MAX));
}

// Does one step of stills or play. A frame played on time usually takes two steps: the first finds
// it early, reads it, holds it until it is due and shows it; the second finds it due and advances.
bool HXPlayer::VideoStep(bool reload, int32_t& wait) {
    if (!IsOpen()) {
        return false;
    }
    if (reload) {
        m_lastConverted = -1;
    }
    wait = 0;
    bool skip = false;
    bool advance = false;
    const bool playingVideo = m_playing && m_videoEnabled;
    if (playingVideo) {
        int64_t now = 0;
        if (!Now(now)) {
            // Without a clock no due time can be compared, so play is asked to stop.
            m_stopRequest = 1;
            return false;
        }
        const int64_t due = Due(m_videoFrame);
        if (now < due) {
            wait = static_cast<int32_t>(std::min<int64_t>(due - now, INT32_MAX));
        } else {
            advance = true;
            // A frame is skipped only when a whole frame duration late. With 40000 microseconds
            // per frame and a due time of 400 ms, it is still shown at 430 ms but skipped at 440.
            skip = now >= due + m_frameDuration / 1000;
            if (skip && m_direction == 0) {
                // Backwards every frame may need a decode from its key frame: rather than
                // read frames that are already late, go straight to the one due now.
                const int32_t target =
                    std::clamp(FrameDueAt(now), m_segmentStart.load(), m_videoFrame.load());
                if (target < m_videoFrame) {
                    m_videoFrame = target;
                    RaiseCurrentFrame(target, false);
                }
                skip = false;
            }
        }
    }
    bool fetched = true;
    if (playingVideo && m_direction == 1) {
        fetched = ForwardFetchAndDraw(skip, wait);
    } else {
        // The deadline is fixed before the fetch, so the time spent reading counts towards the
        // wait.
        const int64_t deadline = SystemMs() + wait;
        FetchIntoFrameBuffer(skip);
        if (const int64_t left = deadline - SystemMs(); left > 0) {
            m_videoWake.Wait(static_cast<uint32_t>(left));
        }
        DrawFrameBuffer(skip);
    }
    if (advance) {
        Advance(m_videoFrame);
        if (m_playing) {
            TopUpSound(-1, 1000 / static_cast<uint32_t>(m_speed));
        }
    }
    if (!fetched) {
        return false;
    }
    wait = 0;
    return true;
}

// Hands pictures to the sink straight from the stream's buffer, without the frame buffer. Only
// closed streams give false; a failed or empty frame shows its message and gives true.
bool HXPlayer::ForwardFetchAndDraw(bool skip, int32_t wait) {
    const int64_t deadline = SystemMs() + wait;
    if (!StreamsOpen()) {
        ShowMessage(kErrorConvertingFrame);
        return false;
    }
    if (m_videoStream < 0) {
        ShowMessage(kEmptyFrame);
        return true;
    }
    if (!m_videoEnabled) {
        return true;
    }
    const int32_t target = m_videoFrame;
    if (target == m_lastDecoded && !m_emptyShown && !m_errorShown) {
        // Handed on already at its due time; reading it again would only repeat the decode.
        return true;
    }
    int32_t first = target;
    if (!m_independentFrames) {
        // Later frames may build on this one, so it is decoded even when late. After frame 40,
        // frame 41 is read alone; after a jump to 50 with its key frame at 45, frames 45 to 50 are
        // read in order.
        skip = false;
        int32_t key = target;
        if (!(m_lastDecoded >= 0 && target == m_lastDecoded + 1) &&
            m_manager.load()->GetKeyFrame(m_source, target, key)) {
            first = std::min(key, target);
        }
    }
    for (int32_t f = first; f <= target; ++f) {
        // The picture is held until it is due and handed on.
        std::lock_guard use(m_videoUse);
        const int64_t start = SystemMs();
        HXStreamBuffer* buffer = nullptr;
        const bool read = ReadStream(m_videoStream, f, skip, buffer);
        const bool picture = read && buffer != nullptr && buffer->Kind() == MRP_STREAM_VIDEO;
        if (!skip && picture) {
            Fold(m_averageFrameRead, SystemMs() - start);
        }
        if (wait != 0) {
            // With 30 ms to wait and a read of 12 ms, the picture is held for the 18 ms left.
            if (const int64_t left = deadline - SystemMs(); left > 0) {
                m_videoWake.Wait(static_cast<uint32_t>(left));
            }
        }
        if (!read) {
            // m_lastDecoded is not moved on here, so the next frame normally fails the successor
            // test and is read from its key frame.
            ShowMessage(kErrorConvertingFrame);
            return true;
        }
        if (!picture && !skip) {
            ShowMessage(kEmptyFrame);
            return true;
        }
        m_emptyShown = false;
        if (picture && !skip) {
            Present(static_cast<const HXPackedBitmap&>(*buffer), f);
        }
    }
    m_lastDecoded = target;
    return true;
}

// Leaves its result in the frame buffer and the two marks, which DrawFrameBuffer turns into a
// picture or a message once the wait is over.
void HXPlayer::FetchIntoFrameBuffer(bool skip) {
    if (m_videoStream < 0) {
        m_emptyMark = true;
        return;
    }
    const int32_t target = m_videoFrame;
    if (target == m_lastConverted && !m_emptyMark && !m_errorMark) {
        return;
    }
    if (!OpenStreams()) {
        m_errorMark = true;
        m_lastConverted = target;
        return;
    }
    int32_t first = target;
    if (!m_independentFrames) {
        int32_t key = target;
        if (m_manager.load()->GetKeyFrame(m_source, target, key)) {
            first = std::min(key, target);
        }
        skip = false;
    }
    // Each picture of the run overwrites the one before, so the target's is left at the end. A
    // failed read does not end the run: a later frame that converts clears the error mark.
    for (int32_t f = first; f <= target; ++f) {
        // Taken frame by frame, so the lock is free between two reads of a long run.
        std::lock_guard use(m_videoUse);
        const int64_t start = SystemMs();
        HXStreamBuffer* buffer = nullptr;
        if (!ReadStream(m_videoStream, f, skip, buffer)) {
            m_errorMark = true;
            m_emptyMark = false;
            continue;
        }
        // A successful read counts as empty until its buffer proves to be video.
        m_emptyMark = true;
        if (!skip) {
            Fold(m_averageFrameRead, SystemMs() - start);
        }
        if (buffer != nullptr && buffer->Kind() == MRP_STREAM_VIDEO) {
            const bool converted = m_conversion && m_conversion->CanConvert() &&
                                   m_conversion->Convert(*buffer, *m_frameBuffer, skip);
            m_errorMark = !converted;
            m_emptyMark = false;
        }
    }
    m_lastConverted = target;
    CloseStreamsOrHold();
}

void HXPlayer::DrawFrameBuffer(bool skip) {
    if (skip) {
        return;
    }
    // Tested first, so an error wins where both marks are set.
    if (m_errorMark) {
        m_errorShown = false;
        ShowMessage(kErrorConvertingFrame);
    } else if (m_emptyMark) {
        m_emptyShown = false;
        ShowMessage(kEmptyFrame);
    } else {
        m_emptyShown = false;
        // The number passed is that of the frame the buffer was filled for.
        Present(*m_frameBuffer, m_lastConverted);
    }
}
