// A movie reader whose streams and answers a test sets, and which records what it was asked.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "HXMovieReader.h"
#include "HXStreamInfo.h"
#include "mrpframetime.h"

// Plays a movie file from memory: a test adds streams, adjusts the public fields, then hands the
// reader to a source. Opening publishes the stream count, stream descriptions are copied into the
// caller's blocks, and reads fill buffers with values computed from the frame number, so a test
// can tell where the data came from. The failure switches make single steps refuse, and a log
// owned by the test keeps the calls after the reader is gone.
class FakeMovieReader : public HXMovieReader {
public:
    struct Log {
        std::vector<int32_t> reads;
        int opens = 0;
        int closes = 0;
        int acquires = 0;
        int releases = 0;
        std::vector<uint32_t> blockSizes; // size words of the blocks given to GetStreamInfo
    };

    explicit FakeMovieReader(Log& log) : m_log(log) {}

    // Compressed video whose key frames come every `keyEvery` frames.
    void AddVideo(uint32_t independent = 0) {
        m_streams.push_back(
            MakeVideoStreamInfo(MakeImageHeader(4, 2, 24), nullptr, 0, independent));
    }
    // 8-bit mono sound cut into frames by the frame grid of the movie's rate, at most
    // `samples` sample frames a frame. Each byte is its sample frame's position, modulo 256.
    void AddSound(uint32_t rate, uint32_t samples) {
        m_streams.push_back(MakeSoundStreamInfo(MakePcmFormat(rate, 1, 8), samples));
    }

    MRPMOVIEINFO* GetMovieInfo() override { return &movie; }
    bool Open() override {
        ++m_log.opens;
        if (failOpen) {
            return false;
        }
        // The count is filled in by a successful open, so before that the movie shows the initial
        // 0 streams.
        movie.streams = static_cast<int32_t>(m_streams.size());
        return true;
    }
    bool Close() override {
        ++m_log.closes;
        return true;
    }
    bool GetStreamInfo(MRPSTREAMINFO* info, int stream) override {
        m_log.blockSizes.push_back(info->size);
        if (failStreamInfo || stream >= static_cast<int>(m_streams.size())) {
            return false;
        }
        const MRPSTREAMINFO* own = m_streams[stream].get();
        const std::size_t length = MRPStreamInfoLength(own);
        // A description that does not fit is refused whole, leaving the caller's block unchanged.
        if (length > MRPStreamInfoLength(info)) {
            return false;
        }
        // The copy below overwrites the size word with the stream's own, so the caller's value is
        // saved here and put back afterwards.
        const uint32_t size = info->size;
        std::memcpy(info, own, length);
        info->size = claimLargerSize ? size + 100 : size;
        return true;
    }
    bool ReadData(std::span<MRPSTREAMDATA*> data, int32_t frame) override {
        // Logged before the checks below, so failed reads appear in the log as well.
        m_log.reads.push_back(frame);
        if (frame == failFrame || frame >= movie.frames) {
            return false;
        }
        for (std::size_t i = 0; i < data.size(); ++i) {
            MRPSTREAMDATA* record = data[i];
            // A null entry is a stream the caller does not want. It is skipped but keeps its
            // place, because i also indexes m_streams.
            if (record == nullptr) {
                continue;
            }
            if (record->kind == MRP_STREAM_VIDEO) {
                auto* block = static_cast<uint8_t*>(record->header);
                // For video, data is an offset from header, while the sound branch treats the same
                // field as an address.
                std::memset(block + record->data, frame, record->length);
            } else {
                const uint32_t rate = StreamInfoSoundFormat(m_streams[i].get())->nSamplesPerSec;
                const MRPFRAMERATE grid = MRPFrameRateOfDuration(movie.frameDuration);
                const int64_t first = MRPSoundFrameStart(frame, rate, grid);
                // Taking the difference of two grid positions keeps neighbouring frames seamless
                // when the rate does not divide evenly. At 11025 Hz and 10 frames a second, 1102.5
                // samples become 1102 or 1103.
                const int64_t samples = MRPSoundFrameStart(int64_t{frame} + 1, rate, grid) - first;
                auto* bytes = reinterpret_cast<uint8_t*>(record->data);
                const auto count =
                    static_cast<uint32_t>(std::min<int64_t>(record->length, samples));
                for (uint32_t s = 0; s < count; ++s) {
                    bytes[s] = static_cast<uint8_t>(first + s);
                }
                // Writes back how many bytes were really filled, which may be less than the room
                // offered.
                record->length = count;
            }
        }
        return true;
    }
    bool GetStreamInfoSize(int, uint32_t& size) override {
        size = reportedSize;
        return reportedSize != 0;
    }
    bool GetNearestKeyFrame(int, int32_t frame, int32_t& key) override {
        // Rounds down to a multiple of keyEvery, which must not be 0: frame 13 with 8 gives 13 - 5
        // = 8.
        key = frame - frame % keyEvery;
        return true;
    }
    bool HasAboutBox() override { return true; }
    bool DisplayAboutBox(HXWindow) override { return true; }
    bool Acquire() override {
        ++m_log.acquires;
        return true;
    }
    bool Release() override {
        ++m_log.releases;
        return true;
    }

    MRPMOVIEINFO movie{16, 30, 40000, 0};
    uint32_t reportedSize = 200;
    int32_t keyEvery = 8;
    // The default -1 matches no real frame, so reads do not fail on this account until a test sets
    // it.
    int32_t failFrame = -1;
    bool failOpen = false;
    bool failStreamInfo = false;
    bool claimLargerSize = false;

private:
    Log& m_log;
    HXStreamInfoArray m_streams;
};
