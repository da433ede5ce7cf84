/*
 * Opens a movie for playing, starts one video and one sound thread on it, and steers them from
 * outside. Requests to play, stop, seek or repaint are stored in shared members first and then
 * announced through the wake events; the threads answer through the idle and done events. Public
 * calls that change the state take the exclusive lock and call each other while holding it, so it
 * has to be recursive. A new play is posted only after the old one has been waited out, and Close
 * joins both threads before it frees what they use.
 */
#include "HXPlayer.h"

#include <algorithm>
#include <array>

#include "HXBitmapConversionStream.h"
#include "HXPackedBitmap.h"
#include "HXPlayableSound.h"
#include "HXVideoSourceManager.h"
#include "HXWaveOutDevice.h"

namespace {

// The frame buffer's description: the video stream's, uncompressed, in a depth the view can
// show.
HXStreamInfoPtr FrameBufferInfo(const MRPSTREAMINFO* video) {
    HXStreamInfoPtr copy = CopyStreamInfo(video);
    MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(copy.get());
    if (header == nullptr) {
        return nullptr;
    }
    header->biCompression = MRP_BI_RGB;
    // A 16-bit stream, for example, gets a 24-bit buffer, which needs no colour table; 8, 24 and
    // 32 bits stay as they are.
    if (header->biBitCount != 8 && header->biBitCount != 24 && header->biBitCount != 32) {
        header->biBitCount = 24;
        header->biClrUsed = 0;
    }
    // Zero is valid for uncompressed pictures, while the copied size may be that of compressed
    // data.
    header->biSizeImage = 0;
    return copy;
}

} // namespace

HXPlayer::HXPlayer(HXPlayerSink* sink, HXPlayerHost* host)
    : m_sink(sink), m_host(host), m_epoch(std::chrono::steady_clock::now()) {}

HXPlayer::~HXPlayer() {
    // Destroying a std::thread that is still joinable would end the program, so the threads are
    // joined here.
    Close();
}

bool HXPlayer::Open(HXVideoSourceManager* manager) {
    HXExclusiveLock lock(*this);
    ClearMessages();
    // The old movie goes even when the new manager is null or has no movie, so a failed Open
    // leaves the player closed.
    if (IsOpen()) {
        Close();
    }
    if (manager == nullptr) {
        return false;
    }
    return OpenLocked(manager);
}

// Runs under Open's lock while no player thread exists; the threads start last, once everything
// they read is in place.
bool HXPlayer::OpenLocked(HXVideoSourceManager* manager) {
    const int source = manager->GetCurrentIndex();
    const MRPMOVIEINFO* movie = manager->GetMovieInfo(source);
    if (movie == nullptr) {
        return false;
    }
    m_source = source;
    m_videoStream = -1;
    m_soundStream = -1;
    m_lastQueued = -1;
    m_lastConverted = -1;
    m_lastDecoded = -1;
    m_levels.Clear();
    ResetAverages();
    m_clock = Clock::System;
    m_emptyMark = true;
    m_errorMark = false;
    const uint32_t duration = movie->frameDuration;
    m_frameDuration = duration;
    // A frame duration of 40000 gives 750000 / 40000 = 18 frames; zero is kept out of the
    // division.
    m_preRoll = duration == 0 ? 0 : static_cast<int32_t>(750000 / duration);

    const int streams = std::min(movie->streams, kStreamSlots);
    for (int i = 0; i < streams; ++i) {
        m_infos[i] = manager->CopyStreamInfo(source, i);
        const MRPSTREAMINFO* info = m_infos[i].get();
        if (info == nullptr) {
            continue;
        }
        // The first video stream with an image header is taken, and later ones are passed over.
        if (info->kind == MRP_STREAM_VIDEO && m_videoStream < 0) {
            if (const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info)) {
                m_videoStream = i;
                m_displayHeader = *header;
                m_independentFrames = info->independentFrames == 1;
            }
        } else if (info->kind == MRP_STREAM_SOUND && m_soundStream < 0) {
            // Sound the device cannot take is asked for in a form it takes: the source then
            // converts it, as it does for every other consumer.
            HXStreamInfoPtr playable = PlayableSoundInfo(info);
            if (!playable) {
                // The sound stream is still unset here, so a later one gets its chance.
                continue;
            }
            // Replaces the stored description, so that the device is opened with the same format
            // the sound is asked for in.
            m_infos[i] = std::move(playable);
            info = m_infos[i].get();
            if (const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(info)) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(format);
                auto wave = std::make_unique<HXWaveOutDevice>(
                    std::span(bytes, sizeof(MRPWAVEFORMATEX) + format->cbSize));
                // Without a device the movie plays as if it had no sound.
                if (wave->IsAvailable()) {
                    // Device and stream index are set together: a sound stream of 0 or more
                    // implies a device.
                    m_wave = std::move(wave);
                    m_soundStream = i;
                }
            }
        }
    }
    if (m_videoStream >= 0) {
        // Buffer and conversion share one description, so converted pictures fit the buffer.
        HXStreamInfoPtr bufferInfo = FrameBufferInfo(m_infos[m_videoStream].get());
        m_frameBuffer = std::make_unique<HXPackedBitmap>(bufferInfo.get());
        m_conversion = std::make_unique<HXBitmapConversionStream>(m_infos[m_videoStream].get(),
                                                                  bufferInfo.get());
    }
    m_lastFrame = movie->frames - 1;
    m_width = m_videoStream >= 0 ? m_displayHeader.biWidth : 0;
    // The height is negative for top-down pictures.
    m_height = m_videoStream >= 0 ? std::abs(m_displayHeader.biHeight) : 0;
    m_manager = manager;
    // Needs m_lastFrame, which ends the segment when no selection applies.
    ApplySegment();

    m_playing = false;
    {
        // A seek the threads had not taken yet is where the new movie starts.
        std::lock_guard guard(m_frameLock);
        const int32_t pending = m_pendingSeek;
        const int32_t frame = pending != -1 ? pending : m_currentFrame.load();
        // Without a pending seek the last movie's position carries over: frame 900 becomes 299 in
        // a movie of 300 frames. The inner maximum keeps the range valid for an empty movie, whose
        // last frame is -1.
        m_currentFrame = std::clamp(frame, 0, std::max(0, m_lastFrame.load()));
    }
    m_audioEnabled = m_host == nullptr || m_host->GetSoundFlag();
    m_videoEnabled = m_host == nullptr || m_host->GetVideoFlag();

    m_repaintRequest = false;
    m_stopRequest = 0;
    m_playRequest = 0;
    m_seekFree.Wait();
    {
        std::lock_guard guard(m_seekLock);
        m_pendingSeek = -1;
    }
    // Close leaves this set, and new threads must not start with it.
    m_quit = false;
    for (HXEvent* event : {&m_videoWake, &m_audioWake, &m_videoReady, &m_audioReady,
                           &m_videoSeekReady, &m_audioSeekReady}) {
        event->ResetEvent();
    }
    for (HXEvent* event : {&m_videoIdle, &m_audioIdle, &m_videoDone, &m_audioDone}) {
        // Nothing plays yet, so a stop that waits must find all four set.
        event->Set();
    }
    // Priorities are left to the system: raising one needs rights a desktop user lacks, and a
    // lowered thread could not be raised again.
    m_videoThread = std::thread(&HXPlayer::VideoThread, this);
    m_audioThread = std::thread(&HXPlayer::AudioThread, this);
    return true;
}

bool HXPlayer::Close() {
    HXExclusiveLock lock(*this);
    if (!IsOpen()) {
        return true;
    }
    if (m_playing) {
        Stop(false, true);
    }
    // Set before the wakes, so that a roused thread finds it. The joins happen under the exclusive
    // lock, so neither thread may wait for that lock.
    m_quit = true;
    m_audioWake.Set();
    m_videoWake.Set();
    m_videoThread.join();
    m_audioThread.join();
    ReleaseHeldStreams();
    m_manager = nullptr;
    m_source = -1;
    m_videoStream = -1;
    m_soundStream = -1;
    m_wave.reset();
    m_frameBuffer.reset();
    m_conversion.reset();
    for (auto& info : m_infos) {
        info.reset();
    }
    return true;
}

bool HXPlayer::VideoPlays() const {
    return m_videoStream.load() >= 0 && m_videoEnabled.load();
}

bool HXPlayer::SoundPlays() const {
    return m_soundStream.load() >= 0 && m_audioEnabled.load();
}

// Direction 0 plays backward, a positive one forward and a negative one keeps the last; a negative
// speed keeps the last, and 0 becomes 1. True means the play was requested, not that it has begun.
bool HXPlayer::Play(int direction, int speed) {
    if (!VideoPlays() && !SoundPlays()) {
        Stop(false, true);
        return false;
    }
    if (direction < 0) {
        direction = m_direction;
    }
    speed = speed < 0 ? m_speed.load() : std::clamp(speed, 1, kMaxSpeed);
    HXExclusiveLock lock(*this);
    if (!IsOpen()) {
        return false;
    }
    // A play already running as asked goes on undisturbed, unless a stop is pending that would end
    // it.
    if (m_playing && m_direction == direction && m_speed == speed && m_stopRequest == 0) {
        return true;
    }
    // Unlike Stop, this keeps the held streams, as playing resumes at once.
    StopThreads(false, true);
    // A stop posted again after the threads went idle would end this play at once.
    m_stopRequest = 0;
    // The speed is stored before the request that makes it count.
    m_requestedSpeed = speed;
    m_playRequest = direction == 0 ? 2 : 1;
    m_audioWake.Set();
    m_videoWake.Set();
    return true;
}

bool HXPlayer::Stop(bool showFrame, bool wait) {
    HXExclusiveLock lock(*this);
    if (!StopThreads(showFrame, wait)) {
        return false;
    }
    if (wait) {
        // Only after the wait are the threads sure to be done with these streams.
        ReleaseHeldStreams();
    }
    return true;
}

bool HXPlayer::StopThreads(bool showFrame, bool wait) {
    HXExclusiveLock lock(*this);
    if (!IsOpen()) {
        return false;
    }
    // Either value is nonzero, since 0 means that no stop is pending.
    const int request = showFrame ? 1 : 2;
    {
        // A play the threads have not started on yet is withdrawn: otherwise it would begin
        // after this stop returned. A thread that has started sees the stop.
        std::lock_guard guard(m_playLock);
        // A clear done event reveals a thread busy with a play even while m_playing is false.
        const bool started = m_playing || !m_videoDone.IsSet() || !m_audioDone.IsSet();
        m_playRequest = 0;
        if (started) {
            m_stopRequest = request;
            m_audioWake.Set();
            m_videoWake.Set();
        }
    }
    if (wait) {
        // A thread between two checks, or still meeting its partner, sees the repeated request.
        while (!(m_videoIdle.Wait(500) && m_audioIdle.Wait(500) && m_videoDone.Wait(500) &&
                 m_audioDone.Wait(500))) {
            m_stopRequest = request;
            m_audioWake.Set();
            m_videoWake.Set();
        }
        // Both threads are idle: no meeting is under way, so no ready signal is still due.
        for (HXEvent* event :
             {&m_videoReady, &m_audioReady, &m_videoSeekReady, &m_audioSeekReady}) {
            event->ResetEvent();
        }
    }
    return true;
}

// Works without an open movie too: the frame stays pending and OpenLocked starts there. It is
// stored unclamped, and -1 stands for no seek.
void HXPlayer::Seek(int32_t frame) {
    HXExclusiveLock lock(*this);
    int32_t pending = 0;
    {
        std::lock_guard guard(m_seekLock);
        pending = m_pendingSeek;
    }
    if (pending != frame) {
        // An earlier seek gets up to 500 ms to finish, then the newer frame replaces it
        // regardless. The wait is made without m_seekLock, so a thread needing that lock can go
        // on.
        m_seekFree.Wait(500);
        std::lock_guard guard(m_seekLock);
        m_pendingSeek = frame;
    }
    m_audioWake.Set();
    m_videoWake.Set();
}

int32_t HXPlayer::GetCurrentFrame() const {
    // Read once, so that it cannot turn into -1 between the test and the return.
    const int32_t pending = m_pendingSeek;
    return pending != -1 ? pending : m_currentFrame.load();
}

// Reports what was asked for rather than what the threads have reached: a pending stop counts as
// stopped, a play not yet started as playing.
void HXPlayer::GetPlayState(bool& playing, bool& forward, int& speed) const {
    playing = false;
    forward = true;
    speed = 1;
    if (m_stopRequest != 0) {
        return;
    }
    if (m_playing) {
        playing = true;
        forward = m_direction == 1;
        speed = m_speed;
    } else if (const int request = m_playRequest; request != 0) {
        playing = true;
        forward = request == 1;
        speed = m_requestedSpeed;
    }
}

void HXPlayer::ApplySegment() {
    int32_t first = 0;
    int32_t last = -1;
    // Both ends are inclusive; without a usable selection the segment is the whole movie.
    if (m_segmentOnly && m_host != nullptr && m_host->GetSelection(first, last) && first <= last) {
        m_segmentStart = first;
        m_segmentEnd = last;
    } else {
        m_segmentStart = 0;
        m_segmentEnd = m_lastFrame.load();
    }
}

void HXPlayer::SetSegmentOnly(bool segmentOnly) {
    HXExclusiveLock lock(*this);
    m_segmentOnly = segmentOnly;
    ApplySegment();
    bool changed = false;
    int32_t current = 0;
    {
        std::lock_guard guard(m_frameLock);
        current = m_currentFrame;
        // With a segment of 100 to 200, frame 250 moves to 200 and frame 150 stays. The maximum
        // guards against an end before the start, as in an empty movie.
        const int32_t limited = std::clamp(current, m_segmentStart.load(),
                                           std::max(m_segmentStart.load(), m_segmentEnd.load()));
        changed = limited != current;
        current = limited;
        m_currentFrame = current;
    }
    // Seeking only when the frame moved spares a play that is already inside the segment. It comes
    // after m_frameLock is released because Seek may wait.
    if (m_playing && changed) {
        Seek(current);
    }
}

void HXPlayer::RefreshSegment() {
    SetSegmentOnly(m_segmentOnly);
}

void HXPlayer::SetSoundEnabled(bool enabled) {
    HXExclusiveLock lock(*this);
    const bool wasPlaying = m_playing;
    if (wasPlaying) {
        StopThreads(false, true);
    }
    m_audioEnabled = enabled;
    if (wasPlaying) {
        // If nothing is left to play, Play stops fully and releases the held streams.
        Play(m_direction, -1);
    }
}

void HXPlayer::SetVideoEnabled(bool enabled) {
    HXExclusiveLock lock(*this);
    const bool wasPlaying = m_playing;
    if (wasPlaying) {
        // Asks for the frame to be shown on stopping, before the picture is switched off.
        StopThreads(true, true);
    }
    m_videoEnabled = enabled;
    if (wasPlaying) {
        Play(m_direction, -1);
    }
}

void HXPlayer::RequestRepaint() {
    ClearMessages();
    // During video playback the next frame repaints the view anyway; otherwise the video thread
    // has to be woken for it.
    if (!m_playing || !m_videoEnabled) {
        m_repaintRequest = true;
        m_videoWake.Set();
    }
}

void HXPlayer::ResetAverages() {
    // -1 means not measured yet, as 0 is a valid time.
    m_averageDraw = -1;
    m_averageFrameRead = -1;
    m_averageSoundRead = -1;
}

HXPlayer::Averages HXPlayer::GetAverages() const {
    return {m_averageDraw.load(), m_averageFrameRead.load(), m_averageSoundRead.load()};
}

bool HXPlayer::EstimatePlaybackPercent(int& percent) const {
    if (!HasVideo() && !HasSound()) {
        return false;
    }
    const Averages averages = GetAverages();
    int sum = 0;
    bool any = false;
    for (int average : {averages.draw, averages.frameRead, averages.soundRead}) {
        if (average != -1) {
            sum += average;
            any = true;
        }
    }
    // Before anything is measured, a movie with video succeeds with -1 for unknown, while one with
    // sound alone fails.
    if (!any) {
        if (!HasVideo()) {
            return false;
        }
        percent = -1;
        return true;
    }
    if (sum == 0) {
        percent = 100;
        return true;
    }
    // With the duration in microseconds and the averages in milliseconds, 40000 / 10 = 4000; a sum
    // of 80 ms gives 50 percent, and 20 ms gives 200, capped at 100.
    percent = static_cast<int>(std::min<int64_t>(100, (m_frameDuration.load() / 10) / sum));
    return true;
}

void HXPlayer::Fold(std::atomic<int>& average, int64_t sample) {
    // A negative sample counts as 0, so an average cannot fall back to the unmeasured -1.
    const int s = static_cast<int>(std::clamp<int64_t>(sample, 0, 1 << 30));
    const int old = average.load();
    // Recent samples weigh most: 10 followed by 20 gives 15, and another 20 gives 17.
    average = old == -1 ? s : (old + s) / 2;
}

void HXPlayer::WakeUp() {
    if (m_host != nullptr) {
        m_host->WakeUp();
    }
}

void HXPlayer::ClearMessages() {
    m_emptyShown = false;
    m_errorShown = false;
}

void HXPlayer::ShowMessage(std::string_view text) {
    // Texts other than the empty-frame one share a single flag, so a second, different error stays
    // hidden until the flag is cleared.
    std::atomic<bool>& shown = text == kEmptyFrame ? m_emptyShown : m_errorShown;
    // Testing and setting in one step lets just one of two threads present the message.
    if (shown.exchange(true)) {
        return;
    }
    if (m_sink != nullptr) {
        std::lock_guard guard(m_paintLock);
        m_sink->PresentMessage(text);
    }
}

void HXPlayer::Present(const HXPackedBitmap& picture, int32_t frame) {
    const int64_t start = SystemMs();
    {
        // Shared with ShowMessage, so the sink gets one call at a time; waiting for it counts
        // towards the drawing time.
        std::lock_guard guard(m_paintLock);
        if (m_sink != nullptr) {
            m_sink->PresentFrame(picture, frame);
        }
    }
    // A picture has replaced the error text, so the next error may be shown again.
    m_errorShown = false;
    Fold(m_averageDraw, SystemMs() - start);
}
