/*
 * Presents one sound stream of another source under a new frame duration, leaving the samples as
 * they are and only cutting them at different frame boundaries. Build works out beforehand, for
 * each new frame, which byte ranges of which input frames it consists of. ReadFrame then reads
 * those input frames through the manager and joins the ranges in one work buffer. That buffer and
 * the input's open stream are held only while this source's stream is open, so OpenStream has to
 * come before ReadFrame. Refresh repeats the planning when the input has changed.
 */
#include "HXAudioFrameRateConversionSource.h"

#include <algorithm>
#include <cstring>

#include "HXFrameRateTable.h"
#include "HXVideoSourceManager.h"
#include "mrpframetime.h"

HXAudioFrameRateConversionSource::HXAudioFrameRateConversionSource(HXVideoSourceManager* manager,
                                                                   int id, int input,
                                                                   int inputStream,
                                                                   uint32_t newDuration)
    : HXVideoSource(manager, id), m_input(input), m_inputStream(inputStream),
      m_duration(newDuration) {
    // A failed build does not stop construction; the result is kept here, IsValid reports it and
    // OpenStream refuses to open without it.
    m_valid = Build();
}

// Gives back the input stream if this source is destroyed while still open, so the input's opens
// and closes stay balanced.
HXAudioFrameRateConversionSource::~HXAudioFrameRateConversionSource() {
    if (GetOpenCount(0) > 0 && GetManager() != nullptr) {
        GetManager()->CloseStream(m_input, m_inputStream, nullptr);
    }
}

// The failing returns come before any member is changed, so after a failed rebuild the old plan is
// still in place and only m_valid tells that it no longer counts. Refresh calls this with the lock
// already held, so the lock must allow nested locking by one thread.
bool HXAudioFrameRateConversionSource::Build() {
    HXExclusiveLock lock(*this);
    HXVideoSourceManager* manager = GetManager();
    const MRPMOVIEINFO* movie = manager != nullptr ? manager->GetMovieInfo(m_input) : nullptr;
    HXStreamInfoPtr input =
        manager != nullptr ? manager->CopyStreamInfo(m_input, m_inputStream) : nullptr;
    const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(input.get());
    if (movie == nullptr || format == nullptr) {
        return false;
    }
    const int64_t count = ConvertedFrameCount(movie->frames, movie->frameDuration, m_duration);
    // Bytes per sample frame across all channels: 16 bits and 2 channels give 4.
    const uint64_t block = uint64_t{format->wBitsPerSample} * format->nChannels / 8;
    const uint32_t sampleRate = format->nSamplesPerSec;
    const MRPFRAMERATE inputRate = MRPFrameRateOfDuration(movie->frameDuration);
    const MRPFRAMERATE rate = MRPFrameRateOfDuration(m_duration);
    const uint64_t chunk = MRPSoundFrameCapacity(sampleRate, rate);
    const uint64_t samples = MRPSoundFrameCapacity(sampleRate, inputRate);
    // The zero test for block must precede the divisions by it. The limits keep a full frame of
    // either movie within 32 bits once counted in bytes.
    if (count < 0 || block == 0 || chunk == 0 || chunk > UINT32_MAX / block || samples == 0 ||
        samples > UINT32_MAX / block) {
        return false;
    }

    // Both the input's frames and the new ones cut the same run of sound by the frame grid:
    // each new frame takes the input's sound from its own first sample to the next frame's.
    m_chunks.assign(static_cast<std::size_t>(count), {});
    // The input position carries over from one new frame to the next: both grids only move
    // forward, so one pass serves all frames. Say input frames start at samples 0, 1000, 2000, new
    // ones at 0, 1500, 3000, and block is 4. New frame 0 gets input frame 0 whole (4000 bytes) and
    // 2000 bytes of frame 1 from offset 0; new frame 1 gets 2000 bytes of frame 1 from offset
    // 2000, then all of frame 2.
    int32_t inputFrame = 0;
    int64_t inputStart = 0;
    int64_t inputEnd = MRPSoundFrameStart(1, sampleRate, inputRate);
    for (std::size_t frame = 0; frame < m_chunks.size(); ++frame) {
        int64_t position = MRPSoundFrameStart(static_cast<int64_t>(frame), sampleRate, rate);
        const int64_t end = MRPSoundFrameStart(static_cast<int64_t>(frame) + 1, sampleRate, rate);
        // New frames reaching past the input's last frame end up with fewer pieces or none.
        while (position < end && inputFrame < movie->frames) {
            if (position >= inputEnd) {
                ++inputFrame;
                inputStart = inputEnd;
                inputEnd = MRPSoundFrameStart(int64_t{inputFrame} + 1, sampleRate, inputRate);
                continue;
            }
            const int64_t take = std::min(end, inputEnd) - position;
            m_chunks[frame].push_back(
                Piece{inputFrame, static_cast<uint32_t>(uint64_t(position - inputStart) * block),
                      static_cast<uint32_t>(uint64_t(take) * block)});
            position += take;
        }
    }

    // The output description differs from the input's in its samples per frame, so a copy is
    // patched; the unpatched one is kept for requests to the input.
    HXStreamInfoPtr own = ::CopyStreamInfo(input.get());
    const uint32_t chunkSamples = static_cast<uint32_t>(chunk);
    std::memcpy(reinterpret_cast<uint8_t*>(own.get()) + MRP_STREAMINFO_SAMPLES_OFFSET,
                &chunkSamples, sizeof(chunkSamples));
    HXStreamInfoArray streams;
    streams.push_back(std::move(own));
    SetStreamInfo(std::move(streams));
    m_inputInfo = std::move(input);
    m_movieInfo.size = sizeof(MRPMOVIEINFO);
    m_movieInfo.frames = static_cast<int32_t>(count);
    m_movieInfo.frameDuration = m_duration;
    return true;
}

bool HXAudioFrameRateConversionSource::IsValid() const {
    return m_valid;
}

bool HXAudioFrameRateConversionSource::OpenStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!m_valid || stream != 0) {
        return false;
    }
    // The buffer is made before the input is opened, so a failure of either leaves nothing to
    // undo, and m_work is set only when both have succeeded.
    const auto acquire = [this] {
        auto work = std::make_unique<HXSoundBuffer>(GetStreamInfo(0));
        if (!work->IsValid() || !GetManager()->OpenStream(m_input, m_inputStream, nullptr)) {
            return false;
        }
        m_work = std::move(work);
        return true;
    };
    return OpenCounted(0, wanted, acquire, [this] { Release(); });
}

bool HXAudioFrameRateConversionSource::CloseStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    return stream == 0 && CloseCounted(0, wanted, [this] { Release(); });
}

void HXAudioFrameRateConversionSource::Release() {
    GetManager()->CloseStream(m_input, m_inputStream, nullptr);
    m_work.reset();
}

// Frames out of range give a shared empty list, so the returned reference is valid for any number.
const std::vector<HXAudioFrameRateConversionSource::Piece>&
HXAudioFrameRateConversionSource::GetPieces(int32_t frame) const {
    static const std::vector<Piece> none;
    if (frame < 0 || static_cast<std::size_t>(frame) >= m_chunks.size()) {
        return none;
    }
    return m_chunks[static_cast<std::size_t>(frame)];
}

// On success out[0] points at m_work, which this object still owns: the next read overwrites it
// and Release destroys it. A skipped frame is checked for range but reads nothing and leaves
// out[0] untouched.
bool HXAudioFrameRateConversionSource::ReadFrame(const HXWantedStreams& wanted,
                                                 HXStreamBuffers& out, int32_t frame,
                                                 int32_t reserved, bool skip) {
    HXExclusiveLock lock(*this);
    out[1] = nullptr;
    if (wanted[0] == nullptr) {
        out[0] = nullptr;
        return true;
    }
    if (GetOpenCount(0) == 0 || !m_work || frame < 0 || frame >= m_movieInfo.frames) {
        return false;
    }
    if (skip) {
        return true;
    }
    HXWantedStreams inputWanted{};
    inputWanted[m_inputStream] = m_inputInfo.get();
    uint8_t* target = m_work->GetData();
    const uint32_t capacity = m_work->GetCapacityBytes();
    uint32_t filled = 0;
    for (const Piece& piece : GetPieces(frame)) {
        HXStreamBuffers inputOut{};
        if (!GetManager()->ReadFrame(m_input, inputWanted, inputOut, piece.inputFrame, -1, false)) {
            return false;
        }
        // The cast gives null both for a missing buffer and for one of another kind.
        auto* sound = dynamic_cast<HXSoundBuffer*>(inputOut[m_inputStream]);
        if (sound == nullptr) {
            return false;
        }
        // The input's last frame may hold less than a full frame of sound.
        const uint32_t valid = sound->GetValidLength();
        if (piece.offset >= valid) {
            break;
        }
        // The test above keeps valid - piece.offset from wrapping. With offset 2000, length 2000
        // and 3000 valid bytes, 1000 are copied.
        const uint32_t length = std::min({piece.length, valid - piece.offset, capacity - filled});
        std::memcpy(target + filled, sound->GetData() + piece.offset, length);
        filled += length;
        // A short piece ends the frame, since appending later sound would close up the gap and
        // shift it forward in time.
        if (length < piece.length) {
            break;
        }
    }
    m_work->SetValidLength(filled);
    out[0] = m_work.get();
    return HXVideoSource::ReadFrame(wanted, out, frame, reserved, false);
}

// Every frame is its own key frame, as its pieces are read without needing any earlier output
// frame.
bool HXAudioFrameRateConversionSource::GetKeyFrame(int32_t frame, int32_t& key) {
    key = frame;
    return true;
}

bool HXAudioFrameRateConversionSource::GetFirstFrame(int, int32_t& frame) {
    frame = 0;
    return true;
}

bool HXAudioFrameRateConversionSource::GetLastFrame(int, int32_t& frame) {
    frame = m_movieInfo.frames - 1;
    return true;
}

void HXAudioFrameRateConversionSource::Describe(int32_t, int32_t, uint32_t, std::string& text) {
    text = DescribeFrameRateConversion(m_duration);
}

bool HXAudioFrameRateConversionSource::Refresh() {
    HXExclusiveLock lock(*this);
    // The plan is not rebuilt while the stream is open, because reads in progress depend on the
    // buffer and descriptions made for it.
    if (GetManager() == nullptr || !GetManager()->Refresh(m_input) || GetOpenCount(0) > 0) {
        return false;
    }
    m_valid = Build();
    return m_valid;
}

void HXAudioFrameRateConversionSource::ListInputs(std::vector<int>& inputs) const {
    inputs.push_back(m_input);
}
