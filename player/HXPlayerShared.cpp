// What both worker threads share: the play clock, the seek protocol, the meetings, advancing
// through the segment and the counted opening of the streams.
#include <algorithm>
#include <array>

#include "HXBitmapConversionStream.h"
#include "HXPlayer.h"
#include "HXVideoSourceManager.h"
#include "HXWaveOutDevice.h"

int64_t HXPlayer::SystemMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 m_epoch)
        .count();
}

bool HXPlayer::Now(int64_t& now) {
    if (m_clock == Clock::Wave) {
        uint32_t position = 0;
        if (m_wave == nullptr || !m_wave->GetPosition(position)) {
            return false;
        }
        now = position;
        return true;
    }
    now = SystemMs();
    return true;
}

// 64-bit arithmetic: frame counts times microseconds pass 32 bits after half an hour of play.
int64_t HXPlayer::Due(int32_t frame) const {
    const int64_t frames =
        m_direction == 1 ? int64_t{frame} - m_startFrame : int64_t{m_startFrame} - frame;
    return m_startTime + frames * m_frameDuration / (int64_t{m_speed} * 1000);
}

bool HXPlayer::GetFrameOffset(int32_t frame, int64_t& milliseconds) {
    int64_t now = 0;
    if (!m_playing || !Now(now)) {
        return false;
    }
    milliseconds = Due(frame) - now;
    return true;
}

void HXPlayer::StartClock() {
    m_startTime = SystemMs();
    m_clock = Clock::System;
    uint32_t position = 0;
    if (SoundPlays() && m_wave != nullptr && m_wave->GetPosition(position)) {
        m_startTime = position;
        m_clock = Clock::Wave;
    }
}

bool HXPlayer::Meet(HXEvent& mine, HXEvent& partners, HXEvent& wake, bool giveUpWhenSeekCleared) {
    mine.Set();
    const std::array<HXEvent*, 2> events{&partners, &wake};
    for (;;) {
        if (partners.Wait(0)) {
            return true;
        }
        // Looked at before sleeping as well: the wake that came with a stop may have been
        // taken by the step before this meeting, and no other wake need follow.
        if (StopRequested() || (giveUpWhenSeekCleared && m_pendingSeek == -1)) {
            // Leave the wake for the loop that will act on it.
            wake.Set();
            return false;
        }
        if (HXEvent::WaitForAny(events) == 0) {
            return true;
        }
    }
}

// The play loop of either thread: follow seeks, step, and sleep until the next due time (at
// most 100 ms, so that commands are seen), until a stop or quit with no seek pending.
void HXPlayer::PlayUntilStopped(bool video) {
    HXEvent& wake = video ? m_videoWake : m_audioWake;
    for (;;) {
        if (StopRequested() && m_pendingSeek == -1) {
            break;
        }
        RegisterSeekUser();
        const int32_t seek = m_pendingSeek;
        if (seek == -1) {
            UnregisterSeekUser();
        } else if (!(video ? VideoTakeSeek(seek) : AudioTakeSeek(seek)) && StopRequested()) {
            // The partner has stopped already: the seek stays pending and the video thread
            // shows it as a still once play has wound up.
            break;
        }
        if (!StopRequested()) {
            int32_t wait = 0;
            if (video) {
                VideoStep(false, wait);
            } else {
                AudioStep(wait);
            }
            wait = std::min(wait, 100);
            if (wait > 1) {
                wake.Wait(static_cast<uint32_t>(wait - 1));
            }
        }
    }
}

void HXPlayer::MoveTo(std::atomic<int32_t>& threadFrame, int32_t target) {
    m_startTime = 0;
    m_startFrame = 0;
    {
        std::lock_guard guard(m_frameLock);
        m_currentFrame = target;
    }
    threadFrame = target;
    m_startFrame = target;
}

bool HXPlayer::ClaimPlay(HXEvent& idle, HXEvent& done) {
    std::lock_guard guard(m_playLock);
    if (m_playRequest == 0) {
        return false;
    }
    done.ResetEvent();
    idle.ResetEvent();
    return true;
}

void HXPlayer::RaiseCurrentFrame(int32_t frame, bool forward) {
    bool changed = false;
    {
        std::lock_guard guard(m_frameLock);
        if (forward ? m_currentFrame < frame : m_currentFrame > frame) {
            m_currentFrame = frame;
            changed = true;
        }
    }
    if (changed) {
        WakeUp();
    }
}

void HXPlayer::Advance(std::atomic<int32_t>& frame) {
    const int32_t f = frame;
    if (m_direction == 1) {
        if (f < m_segmentEnd) {
            frame = f + 1;
            RaiseCurrentFrame(f + 1, true);
        } else if (m_loop && m_segmentStart != f) {
            PostLoopSeek(m_segmentStart);
        } else {
            m_stopRequest = 1;
        }
    } else {
        if (f > m_segmentStart) {
            frame = f - 1;
            RaiseCurrentFrame(f - 1, false);
        } else if (m_loop && m_segmentEnd != f) {
            PostLoopSeek(m_segmentEnd);
        } else {
            m_stopRequest = 1;
        }
    }
}

void HXPlayer::RegisterSeekUser() {
    std::lock_guard guard(m_seekLock);
    if (m_seekUsers == 0) {
        m_seekFree.ResetEvent();
    }
    ++m_seekUsers;
}

void HXPlayer::UnregisterSeekUserLocked() {
    if (m_seekUsers > 0) {
        --m_seekUsers;
    }
    if (m_seekUsers == 0) {
        m_seekFree.Set();
    }
}

void HXPlayer::UnregisterSeekUser() {
    std::lock_guard guard(m_seekLock);
    UnregisterSeekUserLocked();
}

// Clears the seek this thread carried out; a newer one posted meanwhile stays pending.
void HXPlayer::ClearSeek(int32_t taken) {
    std::unique_lock guard(m_seekLock);
    UnregisterSeekUserLocked();
    if (m_pendingSeek == -1) {
        return;
    }
    if (m_seekUsers > 0) {
        guard.unlock();
        if (!m_seekFree.Wait(500)) {
            return;
        }
        guard.lock();
    }
    int32_t expected = taken;
    m_pendingSeek.compare_exchange_strong(expected, -1);
}

void HXPlayer::PostLoopSeek(int32_t frame) {
    {
        std::lock_guard guard(m_seekLock);
        if (m_seekUsers == 0) {
            m_pendingSeek = frame;
            m_videoWake.Set();
            m_audioWake.Set();
            return;
        }
    }
    // A thread is repositioning: try again at a later step.
    HXEvent pause;
    pause.Wait(100);
}

bool HXPlayer::OpenStreams() {
    std::lock_guard guard(m_streamsLock);
    HXVideoSourceManager* manager = m_manager;
    if (manager == nullptr) {
        return false;
    }
    if (m_openStreams == 0) {
        for (int i = 0; i < kStreamSlots; ++i) {
            if (m_infos[i] && !manager->OpenStream(m_source, i, m_infos[i].get())) {
                for (int j = 0; j < i; ++j) {
                    if (m_infos[j]) {
                        manager->CloseStream(m_source, j, m_infos[j].get());
                    }
                }
                return false;
            }
        }
        if (m_conversion) {
            m_conversion->Open();
        }
    }
    ++m_openStreams;
    return true;
}

bool HXPlayer::CloseStreams() {
    std::lock_guard guard(m_streamsLock);
    return CloseStreamsLocked();
}

// Following seeks while stopped keeps the streams open after the first still: opening a
// movie again for every still costs more than decoding the still. The hold ends when
// playback is stopped with waiting (the document does that before every change), when the
// movie closes, or after a while without seeks.
void HXPlayer::CloseStreamsOrHold() {
    std::lock_guard guard(m_streamsLock);
    if (!m_streamsHeld && !m_playing) {
        m_streamsHeld = true;
        return;
    }
    CloseStreamsLocked();
}

void HXPlayer::ReleaseHeldStreams() {
    std::lock_guard guard(m_streamsLock);
    if (m_streamsHeld) {
        m_streamsHeld = false;
        CloseStreamsLocked();
    }
}

bool HXPlayer::CloseStreamsLocked() {
    if (m_openStreams == 0) {
        return false;
    }
    if (m_openStreams == 1) {
        for (int i = 0; i < kStreamSlots; ++i) {
            if (m_infos[i]) {
                m_manager.load()->CloseStream(m_source, i, m_infos[i].get());
            }
        }
        if (m_conversion) {
            m_conversion->Close();
        }
    }
    --m_openStreams;
    return true;
}

bool HXPlayer::StreamsOpen() {
    std::lock_guard guard(m_streamsLock);
    return m_openStreams > 0;
}

bool HXPlayer::ReadStream(int stream, int32_t frame, bool skip, HXStreamBuffer*& buffer) {
    buffer = nullptr;
    if (stream < 0) {
        return false;
    }
    HXWantedStreams wanted{};
    wanted[static_cast<std::size_t>(stream)] = m_infos[stream].get();
    HXStreamBuffers out{};
    if (!m_manager.load()->ReadFrame(m_source, wanted, out, frame, -1, skip)) {
        return false;
    }
    buffer = out[static_cast<std::size_t>(stream)];
    return true;
}
