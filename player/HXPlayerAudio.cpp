// The sound thread: pre-rolls the wave device, starts it once the video thread is ready, and
// keeps the queue a fixed lead ahead of the frame being heard.
#include <algorithm>
#include <cstdlib>

#include "HXPlayer.h"
#include "HXSoundBuffer.h"
#include "HXWaveOutDevice.h"

// Sleeps on m_audioWake until a play is posted that includes sound. When ClaimPlay finds the
// request already withdrawn, the thread goes back to waiting without touching its idle and done
// events.
void HXPlayer::AudioThread() {
    while (!m_quit) {
        if (m_playRequest != 0 && SoundPlays() && ClaimPlay(m_audioIdle, m_audioDone)) {
            AudioPlayLoop();
        } else {
            m_audioWake.Wait();
        }
    }
}

// Runs one play from the claimed request to the wind-up. The streams and the pre-roll come before
// the meeting with the video thread, so the device starts with sound already queued.
void HXPlayer::AudioPlayLoop() {
    m_startFrame = m_currentFrame.load();
    m_audioFrame = m_currentFrame.load();
    m_direction = m_playRequest == 1 ? 1 : 0;
    m_speed = m_requestedSpeed.load();
    const bool opened = OpenStreams();
    // The system clock serves until the started device reports a position, which then becomes the
    // zero point for Due.
    m_startTime = SystemMs();
    m_clock = Clock::System;
    if (SoundPlays() && m_wave->OpenDevice()) {
        PreRoll(m_direction);
    }
    bool started = true;
    if (VideoPlays() && !Meet(m_audioReady, m_videoReady, m_audioWake, false)) {
        started = false;
        m_playRequest = 0;
    }
    if (started) {
        m_playing = true;
        // Cleared only after the meeting, because ClaimPlay turns the partner away once the
        // request is zero.
        m_playRequest = 0;
        m_wave->Start();
        uint32_t position = 0;
        if (m_wave->GetPosition(position)) {
            m_startTime = position;
            m_clock = Clock::Wave;
        }
        PlayUntilStopped(false);
    }
    // Gives back only a count this loop took; otherwise it would close the streams under another
    // user.
    if (opened) {
        CloseStreams();
    }
    m_startFrame = 0;
    m_startTime = 0;
    m_wave->Reset();
    m_wave->CloseDevice();
    m_audioIdle.Set();
    // The stop request must outlast the video loop, which also ends on it, so it is cleared only
    // once that thread is idle. Our own idle event is set first so that neither waits on the other
    // forever.
    m_videoIdle.Wait();
    m_playing = false;
    m_stopRequest = 0;
    WakeUp();
    m_audioDone.Set();
}

bool HXPlayer::AudioTakeSeek(int32_t target) {
    if (VideoPlays() && !Meet(m_audioSeekReady, m_videoSeekReady, m_audioWake, true)) {
        // Balances the registration made in PlayUntilStopped; on the other path ClearSeek does it.
        UnregisterSeekUser();
        return false;
    }
    m_wave->Reset();
    m_wave->CloseDevice();
    MoveTo(m_audioFrame, target);
    if (SoundPlays() && m_wave->OpenDevice()) {
        PreRoll(m_direction);
    }
    // Both threads must be repositioned before the clock restarts, or one would measure its due
    // times from the old start.
    if (!VideoPlays() || Meet(m_audioReady, m_videoReady, m_audioWake, true)) {
        m_startTime = SystemMs();
        m_clock = Clock::System;
        m_wave->Start();
        uint32_t position = 0;
        if (m_wave->GetPosition(position)) {
            m_startTime = position;
            m_clock = Clock::Wave;
        }
    }
    ClearSeek(target);
    WakeUp();
    return true;
}

// Moves at most one frame per call. While the frame is not yet due, wait returns the milliseconds
// left; with 40000 microseconds a frame at speed 2, the tenth frame after the start is due at 10 *
// 40000 / 2000 = 200 ms.
bool HXPlayer::AudioStep(int32_t& wait) {
    wait = 0;
    if (!IsOpen()) {
        return false;
    }
    if (m_playing) {
        int64_t now = 0;
        if (!Now(now)) {
            m_stopRequest = 1;
            return false;
        }
        const int64_t due = Due(m_audioFrame);
        if (now < due) {
            wait = static_cast<int32_t>(std::min<int64_t>(due - now, INT32_MAX));
        } else {
            Advance(m_audioFrame);
            if (m_playing) {
                TopUpSound(-1, 1000 / static_cast<uint32_t>(m_speed));
            }
        }
    }
    return true;
}

void HXPlayer::NoteLevel(int32_t frame, const HXSoundBuffer& sound) {
    if (const MRPWAVEFORMATEX* format = sound.GetFormat()) {
        HXSoundLevel level;
        MeasureSound(std::span(sound.GetData(), sound.GetValidLength()), *format, level);
        m_levels.Record(frame, level);
    }
}

// Queues frames until m_lastQueued reaches m_audioFrame plus the signed lead, so a call with
// nothing missing does nothing. A direction of -1 means the current one.
bool HXPlayer::TopUpSound(int direction, uint32_t rate) {
    if (!StreamsOpen()) {
        return false;
    }
    if (!SoundPlays()) {
        return true;
    }
    const bool forward = (direction < 0 ? m_direction.load() : direction) == 1;
    const uint32_t frameMs = m_frameDuration / 1000;
    // Either thread may top up; one at a time.
    std::lock_guard guard(m_soundLock);
    const int32_t target = m_audioFrame + m_soundLead;
    while (m_lastQueued != target) {
        m_lastQueued += m_lastQueued < target ? 1 : -1;
        if (m_lastQueued < m_segmentStart || m_lastQueued > m_segmentEnd) {
            m_wave->QueueSilence(frameMs);
            continue;
        }
        // Held until the samples are queued, since a side read could otherwise refill the stream's
        // buffer meanwhile.
        std::lock_guard use(m_soundUse);
        const int64_t start = SystemMs();
        HXStreamBuffer* buffer = nullptr;
        if (!ReadStream(m_soundStream, m_lastQueued, false, buffer) || buffer == nullptr ||
            buffer->Kind() != MRP_STREAM_SOUND) {
            m_wave->QueueSilence(frameMs);
            continue;
        }
        Fold(m_averageSoundRead, SystemMs() - start);
        const auto& sound = static_cast<const HXSoundBuffer&>(*buffer);
        NoteLevel(m_lastQueued, sound);
        m_wave->QueueSamples(std::span(sound.GetData(), sound.GetValidLength()), forward, rate);
    }
    return true;
}

void HXPlayer::PreRoll(int direction) {
    if (!SoundPlays()) {
        return;
    }
    const bool forward = direction == 1;
    const int speed = m_speed;
    const auto rate = static_cast<uint32_t>(1000 / speed);
    // Faster play uses up frames sooner, so the lead grows with the speed: 5 pre-roll frames at
    // speed 2 become 10, still 200 ms at 40 ms a frame.
    const int32_t frames = m_preRoll * speed;
    std::lock_guard guard(m_soundLock);
    int32_t lead = 0;
    const int32_t from = m_audioFrame;
    while (std::abs(lead) < frames) {
        const int32_t f = from + lead;
        std::lock_guard use(m_soundUse);
        HXStreamBuffer* buffer = nullptr;
        const int64_t start = SystemMs();
        if (f >= 0 && ReadStream(m_soundStream, f, false, buffer) && buffer != nullptr &&
            buffer->Kind() == MRP_STREAM_SOUND) {
            Fold(m_averageSoundRead, SystemMs() - start);
            const auto& sound = static_cast<const HXSoundBuffer&>(*buffer);
            NoteLevel(f, sound);
            m_wave->QueueSamples(std::span(sound.GetData(), sound.GetValidLength()), forward, rate);
        } else {
            m_wave->QueueSilence(static_cast<uint32_t>(m_frameDuration / (speed * 1000)));
        }
        lead += forward ? 1 : -1;
    }
    m_soundLead = lead;
    // The last frame queued, one short of the lead's end: from 100 with a lead of 10 it is 109,
    // backwards with -10 it is 91.
    m_lastQueued = from + lead + (forward ? -1 : 1);
}
