// One sound output device with a ring of 30 buffers, on SDL2 audio. The device's callback
// drains the written buffers in the order they were written and marks them done; the
// position is the number of sample frames actually taken from those buffers.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "HXExclusiveObject.h"
#include "mrpmedia.h"

class HXWaveOutDevice : public HXExclusiveObject {
public:
    static constexpr int kBufferCount = 30;

    // How a device states its position; the player wants milliseconds.
    enum class PositionUnit { Milliseconds, SampleFrames, Bytes, Other };
    static bool PositionToMilliseconds(PositionUnit unit, uint64_t value,
                                       const MRPWAVEFORMATEX& format, uint32_t& milliseconds);

    // The block queued for sound played at rate/1000 of its length (every k-th sample frame,
    // k = 1000/rate), reversed when not forward.
    static std::vector<uint8_t> Resample(std::span<const uint8_t> data, uint32_t blockAlign,
                                         bool forward, uint32_t rate);
    // Whether a device opens with this format (PCM of 8, 16 or 32 bits, 32-bit float).
    static bool Plays(const MRPWAVEFORMATEX& format);
    // Silence of the given length in whole sample frames, rounded up.
    static std::vector<uint8_t> Silence(const MRPWAVEFORMATEX& format, uint32_t milliseconds);

    // format: the wave format followed by its extra bytes.
    explicit HXWaveOutDevice(std::span<const uint8_t> format);
    ~HXWaveOutDevice() override;
    HXWaveOutDevice(const HXWaveOutDevice&) = delete;
    HXWaveOutDevice& operator=(const HXWaveOutDevice&) = delete;

    bool IsAvailable() const { return m_available; }
    bool IsOpen() const;
    bool IsStarted() const;

    // Replaces the format when one is given.
    bool OpenDevice(std::span<const uint8_t> format = {});
    void CloseDevice();
    bool Start();
    void Reset();
    // False when the buffer at the ring index is still in use: the sound is dropped.
    bool QueueSamples(std::span<const uint8_t> data, bool forward, uint32_t rate);
    bool QueueSilence(uint32_t milliseconds);
    bool GetPosition(uint32_t& milliseconds);
    void ReclaimDone();
    // Buffers filled and not yet reclaimed.
    int UsedBuffers() const;

private:
    struct Buffer {
        std::vector<uint8_t> data;
        uint32_t length = 0; // 0: free
        uint32_t played = 0; // bytes the device has taken
        bool written = false;
        bool done = false;
    };

    static void Callback(void* self, uint8_t* stream, int length);
    void Fill(uint8_t* stream, uint32_t length);
    bool Queue(std::vector<uint8_t> block);
    const MRPWAVEFORMATEX& Format() const;
    uint32_t BlockAlign() const;

    std::vector<uint8_t> m_format;
    bool m_sdlAudio = false;
    bool m_available = false;
    uint32_t m_device = 0;
    bool m_open = false;
    bool m_started = false;
    int m_ringIndex = 0;
    uint32_t m_lastChunkFrames = 0; // sample frames of ours the last callback took

    // Shared with the device's callback thread.
    mutable std::mutex m_ringLock;
    std::array<Buffer, kBufferCount> m_buffers;
    std::vector<int> m_playOrder; // written buffers, oldest first
    uint64_t m_consumedFrames = 0;
    int64_t m_lastCallbackNs = 0;
};
