// Encodes frames handed over by the host into one movie file: picture conversion from the
// host's packed frames, sound buffering to the encoder's frame size, and interleaving.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "encode_queue.h"
#include "export_options.h"
#include "ffmpeg_owners.h"
#include "mrpframetime.h"
#include "mrpmedia.h"
#include "output_file.h"
#include "packed_frame.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

namespace hxmovie {

enum class ExportContainer { Avi, Mp4, Matroska, Gif, WebM, Mov, Flac, Mp3, Opus, Ogg, M4a };

struct OutputContextDeleter {
    void operator()(AVFormatContext* context) const;
};
struct AudioFifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

struct ExportRequest {
    ExportContainer container = ExportContainer::Avi;
    AviVideoCodec codec = AviVideoCodec::Lossless;
    uint32_t quality = kDefaultQuality;
    H264Preset preset = H264Preset::Fast;
    uint32_t profile = 0;       // a ProResProfile or DnxHrProfile
    uint32_t frameDuration = 0; // microseconds
    const MRPVIDEOSTREAMINFO* video = nullptr;
    const MRPSOUNDSTREAMINFO* sound = nullptr;
    int videoStream = -1; // the host's stream numbers of the two
    int soundStream = -1;
};

class HXMovieWriter {
public:
    // Writes through a duplicate of `fd` when it is given (the host's open, empty file named
    // `path`), otherwise creates `path`.
    static std::unique_ptr<HXMovieWriter> Open(const char* path, const ExportRequest& request,
                                               int fd = -1);
    ~HXMovieWriter();
    HXMovieWriter(const HXMovieWriter&) = delete;
    HXMovieWriter& operator=(const HXMovieWriter&) = delete;

    bool Write(MRPSTREAMDATA* const* data, int32_t frame);
    bool Close(); // flushes the encoders, finishes the file and flushes it to the disk

private:
    HXMovieWriter() = default;
    bool OpenVideo(const ExportRequest& request);
    bool OpenSound(const ExportRequest& request);
    bool WriteVideo(const MRPSTREAMDATA& data, int32_t frame);
    bool WriteSound(const uint8_t* samples, size_t bytes);
    bool SendSound(bool flush);
    // Converts and queues `count` samples of the host's layout; null: what the resampler holds.
    bool QueueSound(const uint8_t* samples, int count);
    // The host's frame as the conversion reads it.
    struct HostPicture {
        const uint8_t* pixels = nullptr; // bottom-up rows
        size_t stride = 0;
        int width = 0;
        int height = 0;
        bool palettized = false;
        std::array<uint32_t, kPaletteEntries> palette{}; // ARGB
    };

    // Queues the frame (null: flush) for the encoding thread.
    bool Encode(AVCodecContext& encoder, AVStream& stream, const AVFrame* frame);
    // On the encoding thread: send, receive and write.
    bool EncodeNow(AVCodecContext& encoder, AVStream& stream, const AVFrame* frame);
    bool FillPicture(const HostPicture& host);
    // A picture buffer the encoding thread holds no more, for the next frame.
    bool FreshPicture();
    MRPFRAMERATE GridRate() const; // the written rate as the frame grid takes it

    std::unique_ptr<OutputFile> m_file; // outlives m_output, which writes through it
    std::unique_ptr<AVFormatContext, OutputContextDeleter> m_output;
    HXAvCodecContextPtr m_videoEncoder;
    HXAvCodecContextPtr m_soundEncoder;
    AVStream* m_videoStream = nullptr;
    AVStream* m_soundStream = nullptr;
    HXSwsPtr m_scaler;
    HXSwrPtr m_resampler;
    std::unique_ptr<AVAudioFifo, AudioFifoDeleter> m_fifo;
    HXAvFramePtr m_picture;
    // Pictures an encoder that works on several frames at once still holds, kept to be filled
    // again once it lets them go: a fresh picture each frame costs page faults on the
    // encoding thread.
    std::vector<HXAvFramePtr> m_heldPictures;
    HXAvFramePtr m_samples;
    HXAvPacketPtr m_packet;
    MRPVIDEOSTREAMINFO m_videoInfo{};
    MRPWAVEFORMATEX m_soundFormat{};
    AVRational m_rate{0, 1}; // frames per second written
    int m_hostVideo = -1;
    int m_hostSound = -1;
    int64_t m_soundPts = 0;
    std::vector<uint8_t> m_silence;
    std::vector<uint8_t> m_paddedCopy; // a host's picture with room after it, when it needs one
    bool m_headerWritten = false;
    bool m_closed = false;
    bool m_failed = false;
    // Encoding and muxing; last, so that its thread stops before anything it uses goes.
    std::unique_ptr<HXEncodeQueue> m_encoding;
};

} // namespace hxmovie
