// The playback engine of one movie view: a video thread that reads and hands on pictures and a
// sound thread that queues sound on the wave-out device, kept in step by one play clock,
// forwards or backwards, at normal or up to eight times the speed, over the movie or the selected
// segment, once or looping. The interface thread only posts commands; the threads report through
// the current frame and the host's wake-up.
//
// Fields that the threads and the interface thread read without a lock are atomics; the
// events carry the ordering between them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>

#include "HXEvent.h"
#include "HXExclusiveObject.h"
#include "HXFrameLevels.h"
#include "HXPlayerSink.h"
#include "HXStreamInfo.h"
#include "HXStripPicture.h"
#include "mrpmedia.h"

class HXBitmapConversionStream;
class HXPackedBitmap;
class HXSoundBuffer;
class HXStreamBuffer;
class HXVideoSourceManager;
class HXWaveOutDevice;

class HXPlayer : public HXExclusiveObject {
public:
    static constexpr std::string_view kEmptyFrame = "Empty Frame";
    static constexpr std::string_view kErrorConvertingFrame = "Error Converting Frame";

    // Neither is owned; both may be null (no pictures, no document: whole movie, both streams).
    HXPlayer(HXPlayerSink* sink, HXPlayerHost* host);
    ~HXPlayer() override;
    HXPlayer(const HXPlayer&) = delete;
    HXPlayer& operator=(const HXPlayer&) = delete;

    // Opens the manager's current source, closing a movie already open.
    bool Open(HXVideoSourceManager* manager);
    bool Close();
    bool IsOpen() const { return m_manager.load() != nullptr; }

    static constexpr int kMaxSpeed = 8;
    // direction 1 forwards, 0 backwards, -1 unchanged; speed 1 to kMaxSpeed (the transport's
    // fast play is 3, the shuttle doubles from 1), -1 unchanged.
    bool Play(int direction, int speed);
    bool Stop(bool showFrame, bool wait);
    void Seek(int32_t frame);
    int32_t GetCurrentFrame() const;
    void GetPlayState(bool& playing, bool& forward, int& speed) const;

    void SetSegmentOnly(bool segmentOnly);
    void RefreshSegment();
    bool IsSegmentOnly() const { return m_segmentOnly.load(); }
    void SetSoundEnabled(bool enabled);
    void SetVideoEnabled(bool enabled);
    void SetLoop(bool loop) { m_loop = loop; }
    bool GetLoop() const { return m_loop.load(); }

    // Asks the video thread to hand on the current picture again (after a paint).
    void RequestRepaint();
    // Forgets the measured times, as after a zoom change.
    void ResetAverages();
    // The share of the movie's frame rate reading and drawing allow, in percent; -1 while
    // nothing was measured. False for a movie with neither stream.
    bool EstimatePlaybackPercent(int& percent) const;

    int32_t GetLastFrame() const { return m_lastFrame.load(); }
    bool IsPlaying() const { return m_playing.load(); }
    bool HasVideo() const { return m_videoStream.load() >= 0; }
    bool HasSound() const { return m_soundStream.load() >= 0; }
    int32_t GetWidth() const { return m_width.load(); }
    int32_t GetHeight() const { return m_height.load(); }
    uint32_t GetFrameDuration() const { return m_frameDuration.load(); }
    int32_t GetPreRollFrames() const { return m_preRoll.load(); }
    // How far ahead of the play clock frame's due time lies (negative: late); false while not
    // playing or when the clock cannot be read. For measuring sound and picture in step.
    bool GetFrameOffset(int32_t frame, int64_t& milliseconds);
    // The level of a frame's sound as it was queued lately, for the meters; false when the
    // frame's sound was not queued lately.
    bool GetSoundLevel(int32_t frame, HXSoundLevel& level) const {
        return m_levels.Get(frame, level);
    }
    // Reads of the movie for another view of it (the strip), made on that view's thread
    // between the player's own reads: the buffers the player is using are never read over.
    // The streams stay open from BeginSideReads to EndSideReads; the caller ends its reads
    // before the player opens or closes a movie and before the chain changes.
    bool BeginSideReads();
    void EndSideReads();
    bool SideReadPicture(int32_t frame, int width, int height, HXStripPicture& picture);
    // The frame's sound measured in bins.size() equal parts.
    bool SideReadSound(int32_t frame, std::span<HXSoundLevel> bins);
    int32_t SideKeyFrame(int32_t frame);
    // Held while anything draws into the player's window.
    std::recursive_mutex& GetPaintLock() const { return m_paintLock; }

    struct Averages {
        int draw = -1;
        int frameRead = -1;
        int soundRead = -1;
    };
    Averages GetAverages() const;

private:
    enum class Clock { System, Wave };
    // Open and Close.
    bool OpenLocked(HXVideoSourceManager* manager);
    void ApplySegment();
    bool VideoPlays() const;
    bool SoundPlays() const;
    // Stop without giving up the stills' hold on the streams.
    bool StopThreads(bool showFrame, bool wait);
    bool StopRequested() const { return m_stopRequest.load() != 0 || m_quit.load(); }
    // A thread's start on the posted play; false when there is none (or a stop withdrew it).
    bool ClaimPlay(HXEvent& idle, HXEvent& done);

    // Threads.
    void PlayUntilStopped(bool video);
    void VideoThread();
    void VideoIdle();
    void VideoPlayLoop();
    void PrimeVideo();
    bool VideoStep(bool reload, int32_t& wait);
    bool ForwardFetchAndDraw(bool skip, int32_t wait);
    void FetchIntoFrameBuffer(bool skip);
    void DrawFrameBuffer(bool skip);
    void AudioThread();
    void AudioPlayLoop();
    bool AudioStep(int32_t& wait);
    bool TopUpSound(int direction, uint32_t rate);
    void PreRoll(int direction);
    void NoteLevel(int32_t frame, const HXSoundBuffer& sound);

    // Meeting the other thread; false when the meeting was given up.
    bool Meet(HXEvent& mine, HXEvent& partners, HXEvent& wake, bool giveUpWhenSeekCleared);
    // Repositioning during play; false when given up, the seek then staying pending.
    bool VideoTakeSeek(int32_t target);
    bool AudioTakeSeek(int32_t target);
    // Places the play position and the thread's own frame on a seek's target.
    void MoveTo(std::atomic<int32_t>& threadFrame, int32_t target);
    int32_t FrameDueAt(int64_t now) const;
    void StartClock();

    // The play clock.
    int64_t SystemMs() const;
    bool Now(int64_t& now);
    int64_t Due(int32_t frame) const;
    // Moves a thread's frame one step on, at the segment's end posting a loop seek or a stop.
    void Advance(std::atomic<int32_t>& frame);
    void RaiseCurrentFrame(int32_t frame, bool forward);

    // The seek protocol.
    void RegisterSeekUser();
    void UnregisterSeekUser();
    void UnregisterSeekUserLocked();
    void ClearSeek(int32_t taken);
    void PostLoopSeek(int32_t frame);

    // The streams, shared by both threads.
    bool OpenStreams();
    bool CloseStreams();
    bool CloseStreamsLocked();
    void CloseStreamsOrHold();
    void ReleaseHeldStreams();
    bool StreamsOpen();
    bool ReadStream(int stream, int32_t frame, bool skip, HXStreamBuffer*& buffer);

    void ShowMessage(std::string_view text);
    void ClearMessages();
    void Present(const HXPackedBitmap& picture, int32_t frame);
    void WakeUp();
    static void Fold(std::atomic<int>& average, int64_t sample);

    HXPlayerSink* m_sink;
    HXPlayerHost* m_host;

    // Movie and streams (set by Open while the threads do not run).
    std::atomic<HXVideoSourceManager*> m_manager{nullptr};
    int m_source = -1;
    std::atomic<int> m_videoStream{-1};
    std::atomic<int> m_soundStream{-1};
    HXStreamInfoPtr m_infos[2];
    MRPBITMAPINFOHEADER m_displayHeader{};
    std::unique_ptr<HXPackedBitmap> m_frameBuffer;
    std::unique_ptr<HXBitmapConversionStream> m_conversion;
    std::atomic<int32_t> m_lastFrame{-1};
    std::atomic<uint32_t> m_frameDuration{0};
    std::atomic<int32_t> m_preRoll{0};
    std::atomic<int32_t> m_width{0};
    std::atomic<int32_t> m_height{0};
    bool m_independentFrames = true;
    std::unique_ptr<HXWaveOutDevice> m_wave;

    // Position and playback.
    mutable std::mutex m_frameLock;
    std::atomic<int32_t> m_currentFrame{0};
    std::atomic<int32_t> m_videoFrame{0};
    std::atomic<int32_t> m_audioFrame{0};
    std::atomic<int32_t> m_startFrame{0};
    std::atomic<int64_t> m_startTime{0};
    std::atomic<Clock> m_clock{Clock::System};
    std::atomic<int> m_direction{1};
    std::atomic<int> m_speed{1};
    std::atomic<bool> m_playing{false};
    // Video thread only.
    int32_t m_lastConverted = -1;
    int32_t m_lastDecoded = -1;
    bool m_emptyMark = true;
    bool m_errorMark = false;
    std::atomic<bool> m_emptyShown{false};
    std::atomic<bool> m_errorShown{false};
    std::mutex m_streamsLock;
    int m_openStreams = 0;
    bool m_streamsHeld = false; // one of the opens is the stills' hold
    // Sound queue, topped up by either thread.
    std::mutex m_soundLock;
    int32_t m_soundLead = 0;
    int32_t m_lastQueued = -1;
    HXFrameLevels m_levels;
    // Held by whoever uses the video (sound) stream's buffer, from its read until done with
    // it: the player's threads and the side reads.
    std::mutex m_videoUse;
    std::mutex m_soundUse;
    // Side reads only.
    int m_sideSound = -1;
    std::unique_ptr<HXBitmapConversionStream> m_sideConversion;
    std::unique_ptr<HXPackedBitmap> m_sideBuffer;
    std::atomic<int> m_averageDraw{-1};
    std::atomic<int> m_averageFrameRead{-1};
    std::atomic<int> m_averageSoundRead{-1};

    // Settings.
    std::atomic<bool> m_audioEnabled{true};
    std::atomic<bool> m_videoEnabled{true};
    std::atomic<bool> m_loop{false};
    std::atomic<bool> m_segmentOnly{false};
    std::atomic<int32_t> m_segmentStart{0};
    std::atomic<int32_t> m_segmentEnd{-1};

    // Commands.
    std::atomic<int> m_playRequest{0};
    // Orders a thread's claim on a play against a stop withdrawing it.
    std::mutex m_playLock;
    std::atomic<int> m_requestedSpeed{1};
    std::atomic<int> m_stopRequest{0};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_repaintRequest{false};
    std::mutex m_seekLock;
    std::atomic<int32_t> m_pendingSeek{-1};
    int m_seekUsers = 0;
    HXEvent m_seekFree{HXEvent::Reset::Manual, true};

    // Threads and their events.
    std::thread m_videoThread;
    std::thread m_audioThread;
    HXEvent m_videoWake{HXEvent::Reset::Automatic};
    HXEvent m_audioWake{HXEvent::Reset::Automatic};
    HXEvent m_videoReady{HXEvent::Reset::Automatic};
    HXEvent m_audioReady{HXEvent::Reset::Automatic};
    HXEvent m_videoSeekReady{HXEvent::Reset::Automatic};
    HXEvent m_audioSeekReady{HXEvent::Reset::Automatic};
    HXEvent m_videoIdle{HXEvent::Reset::Manual, true};
    HXEvent m_audioIdle{HXEvent::Reset::Manual, true};
    // Set once a play loop has wound up completely, after its idle event: a Stop that waits
    // returns only then, so no new play starts while a thread still waits for its partner.
    HXEvent m_videoDone{HXEvent::Reset::Manual, true};
    HXEvent m_audioDone{HXEvent::Reset::Manual, true};

    mutable std::recursive_mutex m_paintLock;
    std::chrono::steady_clock::time_point m_epoch;
};
