// A movie made up in memory for the player's tests, and recording stand-ins for the view.
// A picture's first two pixels hold its frame number, so a presented one tells which it was.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "HXPlayerSink.h"
#include "HXVideoSource.h"
#include "HXVideoSourceManager.h"

struct PlayerTestShape {
    int frames = 60;
    uint32_t frameDuration = 20000; // 50 fps keeps playing tests short
    bool video = true;
    bool sound = true;
    int32_t width = 8;
    int32_t height = 4;
    uint32_t sampleRate = 8000;
    uint16_t soundTag = MRP_WAVE_FORMAT_PCM; // mono, with soundBits bits per sample
    uint16_t soundBits = 8;
    std::set<int32_t> failingFrames; // reads of these video frames fail
    std::set<int32_t> pictureless;   // reads of these give a sound buffer instead of a picture
    std::chrono::milliseconds videoReadDelay{0};
};

struct PlayerTestRead {
    int stream;
    int32_t frame;
    bool skip;
};

class PlayerTestSource final : public HXVideoSource {
public:
    PlayerTestSource(HXVideoSourceManager* manager, int id, PlayerTestShape shape);

    bool IsValid() const override { return true; }
    bool OpenStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool CloseStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) override;
    bool GetKeyFrame(int32_t frame, int32_t& key) override;
    bool GetFirstFrame(int stream, int32_t& frame) override;
    bool GetLastFrame(int stream, int32_t& frame) override;
    bool Refresh() override { return true; }

    std::vector<PlayerTestRead> Reads() const;
    std::vector<int32_t> ReadsOf(int stream) const;
    void ClearReads();
    // How often a stream was begun from closed.
    int Begins() const { return m_begins.load(); }
    // The sound format the stream was last opened for (zero before the first open).
    MRPWAVEFORMATEX WantedSoundFormat() const;
    // The buffer the source hands out for video; the player's own frame buffer is another.
    const HXStreamBuffer* VideoBuffer();

private:
    PlayerTestShape m_shape;
    std::array<std::unique_ptr<HXStreamBuffer>, kStreamSlots> m_buffers;
    std::unique_ptr<HXStreamBuffer> m_stray; // handed out for pictureless frames
    mutable std::mutex m_logLock;
    std::vector<PlayerTestRead> m_reads;
    std::atomic<int> m_begins{0};
    MRPWAVEFORMATEX m_wantedSound{};
};

// A manager holding one test movie as its current source.
struct PlayerTestMovie {
    explicit PlayerTestMovie(const PlayerTestShape& shape = {});
    HXScriptedUserInterface ui;
    HXVideoSourceManager manager{ui};
    PlayerTestSource* source = nullptr;
};

class RecordingSink final : public HXPlayerSink {
public:
    struct Shown {
        int32_t frame; // -1 for a message, -2 for a picture of another frame than announced
        std::string message;
        const void* buffer;
    };

    void PresentFrame(const HXPackedBitmap& frame, int32_t number) override;
    void PresentMessage(std::string_view text) override;

    std::vector<Shown> Log() const;
    std::vector<int32_t> Frames() const;
    std::vector<std::string> Messages() const;
    // Waits (at most 10 s) until a shown item passes the test; false on time-out.
    bool WaitFor(const std::function<bool(const Shown&)>& test);
    bool WaitForFrame(int32_t frame);
    // Play may skip a late frame, so playing tests wait for a frame at or past one.
    bool WaitForFrameFrom(int32_t frame);
    bool WaitForCount(std::size_t count);
    void Clear();

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Shown> m_log;
};

class TestHost final : public HXPlayerHost {
public:
    bool GetSelection(int32_t& first, int32_t& last) const override;
    bool GetVideoFlag() const override { return video; }
    bool GetSoundFlag() const override { return sound; }
    void WakeUp() override { ++wakeUps; }

    int32_t first = 0;
    int32_t last = -1;
    bool video = true;
    bool sound = true;
    std::atomic<int> wakeUps{0};
};

// Polls (at most 10 s) until the condition holds.
bool Eventually(const std::function<bool()>& condition);
