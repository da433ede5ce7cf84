// Decodes the sound stream of one movie sample-exactly into PCM of the source's rate and
// channel count: 8-bit when the source is 8-bit, 16-bit otherwise. PCM is read where it lies
// after a seek; compressed sound is decoded once from the start, in order, and kept, so that
// every read gives what a plain decode of the file gives.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "decoded_sound_cache.h"
#include "ffmpeg_owners.h"
#include "movie_index.h"
#include "mrpmedia.h"

namespace hxmovie {

class HXSoundReader {
public:
    // The index must outlive the reader; false from IsValid when the converter fails.
    HXSoundReader(const SoundIndex& index, std::string path, HXAvInputPtr input,
                  HXAvCodecContextPtr decoder);

    bool IsValid() const { return m_valid; }
    MRPWAVEFORMATEX Format() const;
    uint32_t BytesPerSampleFrame() const { return m_blockAlign; }
    int64_t TotalSamples() const { return m_index.totalSamples; }

    // Copies sample frames [first, first + count) into target; fewer when the sound ends.
    // Returns the sample frames written, or -1 on a decoding failure.
    int64_t Read(int64_t first, int64_t count, std::span<uint8_t> target);

private:
    int64_t ReadDecoded(int64_t first, int64_t count, std::span<uint8_t> target);
    void StoreDecoded(int64_t want); // hands what was decoded to the cache
    void DropPendingBefore(int64_t sample);
    bool Seek(int64_t sample);
    bool Restart(); // reopens the file at its first packet
    void DiscardOtherStreams();
    bool DecodeMore(); // appends the next decoded frame to m_pending; false at the end
    bool Append(const AVFrame& frame);
    int64_t PacketIndexOf(const AVPacket& packet) const; // -1 when the index cannot place it
    void AlignAfterPacket();
    bool ResetDecoder(); // as after opening: compressed sound gets a new decoder

    const SoundIndex& m_index;
    std::string m_path;
    HXAvInputPtr m_input;
    HXAvCodecContextPtr m_decoder;
    HXSwrPtr m_converter;
    HXAvPacketPtr m_packet;
    HXAvFramePtr m_frame;
    AVSampleFormat m_targetFormat = AV_SAMPLE_FMT_S16;
    uint32_t m_blockAlign = 0;
    int m_channels = 0;
    std::unique_ptr<HXDecodedSoundCache> m_cache; // compressed sound only
    std::vector<uint8_t> m_pending;               // converted samples starting at m_pendingStart
    struct FreeDeleter {
        void operator()(uint8_t* block) const { av_free(block); }
    };
    std::unique_ptr<uint8_t, FreeDeleter> m_scratch; // aligned conversion target
    size_t m_scratchSize = 0;
    int64_t m_pendingStart = 0;
    int64_t m_next = 0;           // sample position of the next sample the decoder yields
    int64_t m_seekTarget = 0;     // a seek must land at or before this sample
    int64_t m_packetIndex = -1;   // index entry of the packet last sent, -1 when unknown
    int64_t m_packetSamples = 0;  // samples decoded since it was sent
    bool m_countFromFirst = true; // the next packet read is the file's first
    bool m_atEnd = false;
    bool m_seekPending = false;
    bool m_valid = false;
};

} // namespace hxmovie
