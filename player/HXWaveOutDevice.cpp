/*
 * Queues sound blocks into a ring of buffers and lets SDL's audio thread drain them through a
 * callback. Before Start, queued blocks just wait in the ring; Start hands them over in order, and
 * later blocks go straight to the play order. The callback only marks a drained buffer done, and
 * the next queueing call or ReclaimDone frees it. Public calls take the object's lock first and
 * then m_ringLock, while the callback takes m_ringLock alone. Reset and CloseDevice empty the
 * ring.
 */
#include "HXWaveOutDevice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// The steady clock keeps position estimates unaffected when the system time is changed.
int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The sample layout SDL plays for a wave format, or 0 when it has none.
SDL_AudioFormat SdlFormat(const MRPWAVEFORMATEX& format) {
    if (format.wFormatTag == MRP_WAVE_FORMAT_PCM) {
        switch (format.wBitsPerSample) {
        case 8:
            return AUDIO_U8;
        case 16:
            return AUDIO_S16LSB;
        case 32:
            return AUDIO_S32LSB;
        default:
            return 0;
        }
    }
    constexpr uint16_t kIeeeFloat = 3;
    if (format.wFormatTag == kIeeeFloat && format.wBitsPerSample == 32) {
        return AUDIO_F32LSB;
    }
    return 0;
}

// Unsigned 8-bit samples rest at 0x80; the signed and float layouts rest at zero, which is all
// zero bytes.
uint8_t SilenceByte(const MRPWAVEFORMATEX& format) {
    return format.wBitsPerSample == 8 ? 0x80 : 0;
}

} // namespace

// The product is formed in 64 bits and the division drops the fraction: 22050 sample frames at
// 44100 per second give 500 ms. On false, milliseconds is left as it was.
bool HXWaveOutDevice::PositionToMilliseconds(PositionUnit unit, uint64_t value,
                                             const MRPWAVEFORMATEX& format,
                                             uint32_t& milliseconds) {
    switch (unit) {
    case PositionUnit::Milliseconds:
        milliseconds = static_cast<uint32_t>(value);
        return true;
    case PositionUnit::SampleFrames:
        if (format.nSamplesPerSec == 0) {
            return false;
        }
        milliseconds = static_cast<uint32_t>(value * 1000 / format.nSamplesPerSec);
        return true;
    case PositionUnit::Bytes:
        if (format.nAvgBytesPerSec == 0) {
            return false;
        }
        milliseconds = static_cast<uint32_t>(value * 1000 / format.nAvgBytesPerSec);
        return true;
    case PositionUnit::Other:
        break;
    }
    return false;
}

bool HXWaveOutDevice::Plays(const MRPWAVEFORMATEX& format) {
    return SdlFormat(format) != 0 && format.nSamplesPerSec > 0 && format.nChannels > 0;
}

HXWaveOutDevice::HXWaveOutDevice(std::span<const uint8_t> format)
    : m_format(format.begin(), format.end()) {
    // Format() reads these bytes as a whole MRPWAVEFORMATEX, so a shorter block is padded with
    // zeros to that size.
    m_format.resize(std::max(m_format.size(), sizeof(MRPWAVEFORMATEX)));
    // SDL would otherwise take SIGINT and SIGTERM for its own event queue, which nobody reads
    // here: the program would no longer end when told to.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    m_sdlAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // -1 means the driver cannot count its devices; it may still open its default one.
    m_available = m_sdlAudio && SDL_GetNumAudioDevices(0) != 0;
}

HXWaveOutDevice::~HXWaveOutDevice() {
    // The device has to be closed while the audio subsystem is still up. The subsystem is released
    // only if this object's own initialisation succeeded.
    CloseDevice();
    if (m_sdlAudio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

const MRPWAVEFORMATEX& HXWaveOutDevice::Format() const {
    return *reinterpret_cast<const MRPWAVEFORMATEX*>(m_format.data());
}

// At least 1, because callers divide by it.
uint32_t HXWaveOutDevice::BlockAlign() const {
    return std::max<uint32_t>(1, Format().nBlockAlign);
}

bool HXWaveOutDevice::IsOpen() const {
    HXExclusiveLock lock(*this);
    return m_open;
}

bool HXWaveOutDevice::IsStarted() const {
    HXExclusiveLock lock(*this);
    return m_started;
}

bool HXWaveOutDevice::OpenDevice(std::span<const uint8_t> format) {
    HXExclusiveLock lock(*this);
    if (m_open || !m_available) {
        return false;
    }
    // Fill reads the format without the object's lock, so the format may change only here, while
    // no device is open. The new format stays in place even if opening fails further down.
    if (!format.empty()) {
        m_format.assign(format.begin(), format.end());
        m_format.resize(std::max(m_format.size(), sizeof(MRPWAVEFORMATEX)));
    }
    const MRPWAVEFORMATEX& wave = Format();
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(wave.nSamplesPerSec);
    wanted.format = SdlFormat(wave);
    // Limited before the cast, since 256 channels would otherwise wrap to 0.
    wanted.channels = static_cast<uint8_t>(std::min<uint16_t>(wave.nChannels, 255));
    // Small chunks keep the position fine-grained.
    wanted.samples = 512;
    wanted.callback = &HXWaveOutDevice::Callback;
    wanted.userdata = this;
    if (wanted.format == 0 || wanted.freq <= 0 || wanted.channels == 0) {
        return false;
    }
    SDL_AudioSpec obtained{};
    // SDL converts to what the hardware takes, so the callback always sees our layout.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0) {
        return false;
    }
    m_lastChunkFrames = 0;
    m_open = true;
    m_ringIndex = 0;
    return true;
}

void HXWaveOutDevice::CloseDevice() {
    HXExclusiveLock lock(*this);
    if (!m_open) {
        return;
    }
    // Reset does nothing on a closed device, so it must run before m_open is cleared. It takes the
    // object's lock again, which therefore has to be re-entrant.
    if (m_started) {
        Reset();
    }
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    m_open = false;
    // Taken only after SDL_CloseAudioDevice, which waits for the audio thread: a callback still
    // waiting for m_ringLock could then never finish.
    std::lock_guard guard(m_ringLock);
    for (Buffer& buffer : m_buffers) {
        buffer = Buffer{};
    }
    m_playOrder.clear();
}

bool HXWaveOutDevice::Start() {
    HXExclusiveLock lock(*this);
    if (!m_open) {
        return false;
    }
    {
        std::lock_guard guard(m_ringLock);
        // The oldest filled buffer is the first used one after the ring index.
        for (int k = 0; k < kBufferCount; ++k) {
            // With the ring index at 5 and buffers 28, 29 and 0 to 4 filled, the walk starts at 5
            // and meets 28, 29, 0 and so on to 4, the order in which they were queued.
            const int i = (m_ringIndex + k) % kBufferCount;
            Buffer& buffer = m_buffers[static_cast<std::size_t>(i)];
            // The written flag keeps a second Start from putting the same buffer into the play
            // order twice.
            if (buffer.length != 0 && !buffer.written) {
                buffer.written = true;
                m_playOrder.push_back(i);
            }
        }
    }
    SDL_PauseAudioDevice(m_device, 0);
    m_started = true;
    return true;
}

void HXWaveOutDevice::Reset() {
    HXExclusiveLock lock(*this);
    if (!m_open) {
        return;
    }
    // Once paused the callback does not run again, so the ring can be emptied.
    SDL_PauseAudioDevice(m_device, 1);
    // Pausing waits for SDL's device lock, which is held while the callback runs. Holding
    // m_ringLock across that call could leave both threads waiting for each other.
    std::lock_guard guard(m_ringLock);
    for (Buffer& buffer : m_buffers) {
        buffer = Buffer{};
    }
    m_playOrder.clear();
    m_consumedFrames = 0;
    m_lastCallbackNs = 0;
    m_started = false;
}

std::vector<uint8_t> HXWaveOutDevice::Resample(std::span<const uint8_t> data, uint32_t blockAlign,
                                               bool forward, uint32_t rate) {
    if (forward && rate == 1000) {
        return {data.begin(), data.end()};
    }
    const uint32_t align = std::max<uint32_t>(1, blockAlign);
    // Only whole sample frames are counted here; leftover bytes at the end are dropped.
    const auto n = static_cast<uint32_t>(data.size() / align);
    if (rate == 0 || n == 0) {
        return {};
    }
    const auto m = static_cast<uint32_t>(uint64_t{n} * rate / 1000);
    std::vector<uint8_t> out(std::size_t{m} * align);
    for (uint32_t i = 0; i < m; ++i) {
        // Eight frames at rate 500 give four, taken from 0, 2, 4 and 6, or from 7, 5, 3 and 1 when
        // reversed. At rate 2000 each frame is taken twice.
        const auto k = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{i} * 1000 / rate, n - 1));
        const uint32_t from = forward ? k : n - 1 - k;
        std::memcpy(out.data() + std::size_t{i} * align, data.data() + std::size_t{from} * align,
                    align);
    }
    return out;
}

std::vector<uint8_t> HXWaveOutDevice::Silence(const MRPWAVEFORMATEX& format,
                                              uint32_t milliseconds) {
    const uint64_t align = std::max<uint16_t>(1, format.nBlockAlign);
    uint64_t bytes = uint64_t{format.nAvgBytesPerSec} * milliseconds / 1000;
    // At 176400 bytes per second and a block of 4, 5 ms is 882 bytes, which becomes 884.
    bytes = (bytes + align - 1) / align * align;
    return std::vector<uint8_t>(static_cast<std::size_t>(bytes), SilenceByte(format));
}

// Callers hold the object's lock. Finished buffers are reclaimed first, so that the slot at the
// ring index can be reused as soon as it has been played. An empty block is refused because length
// 0 marks a free slot.
bool HXWaveOutDevice::Queue(std::vector<uint8_t> block) {
    ReclaimDone();
    if (!m_open || block.empty()) {
        return false;
    }
    std::lock_guard guard(m_ringLock);
    Buffer& buffer = m_buffers[static_cast<std::size_t>(m_ringIndex)];
    if (buffer.length != 0) {
        return false;
    }
    buffer.data = std::move(block);
    buffer.length = static_cast<uint32_t>(buffer.data.size());
    buffer.played = 0;
    buffer.done = false;
    // While stopped the block stays unwritten, and Start picks it up later.
    buffer.written = m_started;
    if (m_started) {
        m_playOrder.push_back(m_ringIndex);
    }
    // Moves on only after success, so a refused block leaves no gap in the ring.
    m_ringIndex = (m_ringIndex + 1) % kBufferCount;
    return true;
}

bool HXWaveOutDevice::QueueSamples(std::span<const uint8_t> data, bool forward, uint32_t rate) {
    HXExclusiveLock lock(*this);
    return Queue(Resample(data, BlockAlign(), forward, rate));
}

bool HXWaveOutDevice::QueueSilence(uint32_t milliseconds) {
    HXExclusiveLock lock(*this);
    return Queue(Silence(Format(), milliseconds));
}

bool HXWaveOutDevice::GetPosition(uint32_t& milliseconds) {
    HXExclusiveLock lock(*this);
    if (!m_open) {
        return false;
    }
    uint64_t frames = 0;
    {
        std::lock_guard guard(m_ringLock);
        frames = m_consumedFrames;
        // The device plays the chunk it took last while the next one is due, so what has
        // been heard lies inside that chunk, in proportion to the time since it was taken.
        if (m_started && m_lastCallbackNs != 0) {
            const uint64_t chunk = std::min<uint64_t>(frames, m_lastChunkFrames);
            const auto elapsed =
                static_cast<uint64_t>(std::max<int64_t>(0, NowNs() - m_lastCallbackNs));
            const uint64_t heard = elapsed * Format().nSamplesPerSec / 1000000000u;
            // With 1024 frames taken, a last chunk of 512 and 5 ms elapsed at 44100 Hz, 220 frames
            // of the chunk were heard, giving 732. The cap keeps the position from passing what
            // was handed over.
            frames = frames - chunk + std::min(chunk, heard);
        }
    }
    return PositionToMilliseconds(PositionUnit::SampleFrames, frames, Format(), milliseconds);
}

void HXWaveOutDevice::ReclaimDone() {
    HXExclusiveLock lock(*this);
    std::lock_guard guard(m_ringLock);
    for (Buffer& buffer : m_buffers) {
        if (buffer.done && buffer.length != 0) {
            // Sample memory is released here on the caller's thread, not in the audio callback.
            buffer = Buffer{};
        }
    }
}

int HXWaveOutDevice::UsedBuffers() const {
    HXExclusiveLock lock(*this);
    std::lock_guard guard(m_ringLock);
    return static_cast<int>(std::count_if(m_buffers.begin(), m_buffers.end(),
                                          [](const Buffer& b) { return b.length != 0; }));
}

void HXWaveOutDevice::Callback(void* self, uint8_t* stream, int length) {
    static_cast<HXWaveOutDevice*>(self)->Fill(stream, static_cast<uint32_t>(std::max(0, length)));
}

// Runs on SDL's audio thread and must not take the object's lock: CloseDevice holds that lock
// while it waits for this thread to end.
void HXWaveOutDevice::Fill(uint8_t* stream, uint32_t length) {
    std::lock_guard guard(m_ringLock);
    uint32_t filled = 0;
    while (filled < length && !m_playOrder.empty()) {
        Buffer& buffer = m_buffers[static_cast<std::size_t>(m_playOrder.front())];
        // A buffer in the play order has bytes left, so each pass makes progress. A 512-byte
        // request over two 300-byte buffers takes 300 and then 212, leaving 88 for the next call.
        const uint32_t n = std::min(length - filled, buffer.length - buffer.played);
        std::memcpy(stream + filled, buffer.data.data() + buffer.played, n);
        buffer.played += n;
        filled += n;
        if (buffer.played >= buffer.length) {
            buffer.done = true;
            m_playOrder.erase(m_playOrder.begin());
        }
    }
    // A starved device plays silence, which is not counted: the position stands still.
    std::memset(stream + filled, SilenceByte(Format()), length - filled);
    const uint32_t frames = filled / BlockAlign();
    m_consumedFrames += frames;
    if (frames > 0) {
        m_lastCallbackNs = NowNs();
    }
    // A starved call stores 0 here but keeps the old time, so GetPosition then reports the full
    // consumed count.
    m_lastChunkFrames = frames;
}
