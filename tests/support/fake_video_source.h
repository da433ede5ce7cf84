// A source over generated frames and sound for tests of the chain and its manager. Frame n's
// pixels are all n modulo 256; its sound samples are n modulo 256 as well.
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "HXPackedBitmap.h"
#include "HXSoundBuffer.h"
#include "HXStreamInfo.h"
#include "HXVideoSource.h"

// The defaults describe ten frames of silent 8-bit video, 4x2 pixels each, small enough to check
// every byte. A test changes just the fields it is about.
struct FakeMovie {
    int frames = 10;
    uint32_t frameDuration = 66666;
    bool video = true;
    uint16_t bitCount = 8;
    uint32_t coloursUsed = 0; // written into the description's header
    int32_t width = 4;
    int32_t height = 2;
    uint32_t independentFrames = 1;
    bool sound = false;
    uint32_t samplesPerFrame = 8;
};

// A grey ramp: entry i is (i, i, i).
inline std::array<MRPRGBQUAD, 256> GreyRamp() {
    // With this palette, pixel index n shows as grey n, the same colour as a 24-bit pixel whose
    // three bytes are all n.
    std::array<MRPRGBQUAD, 256> colours{};
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        colours[static_cast<std::size_t>(i)] = MRPRGBQUAD{v, v, v, 0};
    }
    return colours;
}

// The base class counts the opens of each stream, and this class keeps one buffer per stream from
// the first open to the last close. The public fields are for tests: some set the answers of the
// overrides, others count or record calls.
class FakeVideoSource : public HXVideoSource {
public:
    FakeVideoSource(HXVideoSourceManager* manager, int id, const FakeMovie& movie = {})
        : HXVideoSource(manager, id), m_movie(movie) {
        m_movieInfo.frames = movie.frames;
        m_movieInfo.frameDuration = movie.frameDuration;
        if (movie.video) {
            MRPBITMAPINFOHEADER header = MakeImageHeader(movie.width, movie.height, movie.bitCount);
            // Only the header takes this value. The palette passed below has 256 entries in any
            // case, so a test can make the two disagree.
            header.biClrUsed = movie.coloursUsed;
            const auto ramp = GreyRamp();
            AddStreamInfo(MakeVideoStreamInfo(header, ramp.data(), 256, movie.independentFrames));
        }
        // Sound is added after video, so it comes second in a movie with both and first in one
        // without video.
        if (movie.sound) {
            AddStreamInfo(MakeSoundStreamInfo(MakePcmFormat(22050, 1, 8), movie.samplesPerFrame));
        }
    }

    bool IsValid() const override { return true; }

    bool OpenStream(int stream, const MRPSTREAMINFO* wanted) override {
        HXExclusiveLock lock(*this);
        // The slot check must come before m_buffers is indexed.
        if (!IsSlot(stream) || stream >= GetStreamCount()) {
            return false;
        }
        // Taken before the base call, which changes the open count. It records whether this call
        // made the buffer, so a failed later open leaves the buffer of the earlier ones in place.
        const bool first = GetOpenCount(stream) == 0;
        if (first) {
            m_buffers[stream] = CreateStreamBuffer(GetStreamInfo(stream));
        }
        if (!HXVideoSource::OpenStream(stream, wanted)) {
            if (first) {
                m_buffers[stream].reset();
            }
            return false;
        }
        return true;
    }

    bool CloseStream(int stream, const MRPSTREAMINFO* wanted) override {
        HXExclusiveLock lock(*this);
        if (!IsSlot(stream) || !HXVideoSource::CloseStream(stream, wanted)) {
            return false;
        }
        // The buffer goes only with the last close. Pointers that ReadFrame or OwnBuffer gave out
        // for this stream are invalid from then on.
        if (GetOpenCount(stream) == 0) {
            m_buffers[stream].reset();
        }
        return true;
    }

    bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) override {
        // With ten frames, 0 to 9 can be read, and 10 is refused before any buffer is touched.
        if (frame < 0 || frame >= m_movie.frames) {
            return false;
        }
        for (int i = 0; i < kStreamSlots; ++i) {
            if (wanted[i] == nullptr) {
                continue;
            }
            // Each stream's lock is held only while its open state is checked and its buffer
            // filled.
            std::lock_guard guard(StreamLock(i));
            // A wanted stream that is not open fails the whole read. Slots handled before it are
            // already filled by then, but the read is not counted.
            if (GetOpenCount(i) == 0 || !m_buffers[i]) {
                return false;
            }
            Fill(*m_buffers[i], frame);
            // The caller gets a borrowed pointer to the one buffer of this stream, and the next
            // read of the stream overwrites its contents.
            out[i] = m_buffers[i].get();
        }
        ++reads;
        return HXVideoSource::ReadFrame(wanted, out, frame, reserved, skip);
    }

    bool GetKeyFrame(int32_t frame, int32_t& key) override {
        // Every frame is its own key frame, so no read depends on an earlier frame.
        key = frame;
        return true;
    }
    bool GetFirstFrame(int stream, int32_t& frame) override {
        if (stream < 0 || stream >= GetStreamCount()) {
            return false;
        }
        frame = 0;
        return true;
    }
    bool GetLastFrame(int stream, int32_t& frame) override {
        if (stream < 0 || stream >= GetStreamCount()) {
            return false;
        }
        // The last index is one less than the count: 9 for ten frames, and -1 for a movie with
        // none.
        frame = m_movie.frames - 1;
        return true;
    }
    bool Refresh() override {
        ++refreshes;
        return true;
    }
    void Describe(int32_t first, int32_t last, uint32_t mask, std::string& text) override {
        // Frames 0 to 9 with mask 3 and the default description give "Fake 0..9 mask 3".
        text = description + " " + std::to_string(first) + ".." + std::to_string(last) + " mask " +
               std::to_string(mask);
    }
    bool HasOptions(int32_t, int32_t, uint32_t) override { return hasOptions; }
    bool ModifyOptions(HXWindow, int32_t, int32_t, uint32_t) override {
        ++modifyCalls;
        return optionsChange;
    }
    bool CanBeRemoved(int32_t, int32_t) override { return canBeRemoved; }
    bool CanChangeInput(int32_t, int32_t, uint32_t) override { return canChangeInput; }
    bool SetInput(int input) override {
        // Recorded before the answer is given, so a test also sees an input that was refused.
        lastInput = input;
        return setInputWorks;
    }

    // Null while the stream is closed. The index is not checked, so it must be a valid slot.
    HXStreamBuffer* OwnBuffer(int stream) const { return m_buffers[stream].get(); }

    std::string description = "Fake";
    bool hasOptions = false;
    bool optionsChange = false;
    bool canBeRemoved = false;
    bool canChangeInput = false;
    bool setInputWorks = true;
    // Keeps this value until SetInput is first called.
    int lastInput = -100;
    int refreshes = 0;
    int modifyCalls = 0;
    int reads = 0;

private:
    static void Fill(HXStreamBuffer& buffer, int32_t frame) {
        // Only the low byte is kept, so frame 300 is filled with 44, and frames 256 apart look the
        // same.
        const auto value = static_cast<int>(frame & 0xFF);
        if (buffer.Kind() == MRP_STREAM_VIDEO) {
            auto& bitmap = static_cast<HXPackedBitmap&>(buffer);
            // The whole image is filled, including any padding at the row ends. At 24 bits all
            // three colour bytes get the value, which makes the pixel grey.
            std::memset(bitmap.GetBits(), value, bitmap.GetImageSize());
        } else {
            auto& sound = static_cast<HXSoundBuffer&>(buffer);
            std::memset(sound.GetData(), value, sound.GetCapacityBytes());
            // The valid length is set to the full capacity, so every sample just filled counts as
            // sound.
            sound.SetValidLength(sound.GetCapacityBytes());
        }
    }

    FakeMovie m_movie;
    // Indexed by stream slot, with an entry left null while its stream is closed.
    std::array<std::unique_ptr<HXStreamBuffer>, kStreamSlots> m_buffers;
};

// A fake that ends a chain as an import does: read in order in a concurrent read's fetch pass.
// It counts how often it is asked, to show how often a decision over the chain reaches it.
class FakeBottomSource : public FakeVideoSource {
public:
    using FakeVideoSource::FakeVideoSource;
    bool IsChainBottom() const override {
        // The method is const, so the counter has to be mutable.
        ++bottomAsks;
        return true;
    }
    mutable long bottomAsks = 0;
};
