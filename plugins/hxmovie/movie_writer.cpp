/*
 * Exports a movie through FFmpeg, one host frame at a time. Open chooses the muxer and encoders
 * from the request, adds the streams, writes the header and only then sets up the encoding queue.
 * Write converts each picture and its share of sound on the caller's thread and queues the
 * resulting frames; the queued jobs encode them and hand the packets to the muxer. Close waits for
 * the queue, flushes the converters and encoders, then writes the trailer and finishes the file. A
 * failed Write makes the writer refuse further frames, and Close then reports failure.
 */
#include "movie_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

#include "export_option_text.h"
#include "frame_rates.h"
#include "mrpframetime.h"
#include "mrprowstride.h"
#include "packed_frame.h"
#include "picture_scaler.h"

namespace hxmovie {

namespace {

// Frames queued ahead of the encoder: enough to keep it busy, few enough to keep memory low.
constexpr std::size_t kEncodeDepth = 3;

// Gives FFmpeg's short muxer names. Null, for a value outside the enum, would leave FFmpeg to
// guess the format from the path's extension.
const char* MuxerName(ExportContainer container) {
    switch (container) {
    case ExportContainer::Avi:
        return "avi";
    case ExportContainer::Mp4:
        return "mp4";
    case ExportContainer::Matroska:
        return "matroska";
    case ExportContainer::Gif:
        return "gif";
    case ExportContainer::WebM:
        return "webm";
    case ExportContainer::Mov:
        return "mov";
    case ExportContainer::Flac:
        return "flac";
    case ExportContainer::Mp3:
        return "mp3";
    case ExportContainer::Opus:
        return "opus";
    case ExportContainer::Ogg:
        return "ogg";
    // FFmpeg's muxer for .m4a files goes by this name.
    case ExportContainer::M4a:
        return "ipod";
    }
    return nullptr;
}

// Debian's FFmpeg has libaom and SVT-AV1; either writes the same kind of stream.
const char* Av1Encoder() {
    // libaom is preferred when both are present. Null, when neither is, makes OpenVideo fail.
    for (const char* name : {"libaom-av1", "libsvtav1"}) {
        if (avcodec_find_encoder_by_name(name) != nullptr) {
            return name;
        }
    }
    return nullptr;
}

const char* DnxHrProfileName(uint32_t profile) {
    constexpr std::array<const char*, kDnxHrProfileCount> kNames = {"dnxhr_lb", "dnxhr_sq",
                                                                    "dnxhr_hq", "dnxhr_hqx"};
    // The profile is a plain number from the request, so one past the table falls back to a middle
    // choice instead of reading beyond the array.
    return profile < kNames.size() ? kNames[profile] : "dnxhr_hq";
}

const char* ProResProfileName(uint32_t profile) {
    constexpr std::array<const char*, kProResProfileCount> kNames = {"proxy", "lt", "standard",
                                                                     "hq"};
    return profile < kNames.size() ? kNames[profile] : "standard";
}

// quality 100 gives `best`, 1 gives `worst`, for the encoders' constant-quality scales.
int QualityScale(uint32_t quality, int best, int worst) {
    // With best 10 and worst 50, quality 50 gives 10 + 50 * 40 / 99 = 30, and quality 1 gives 10 +
    // 40 = 50. The subtraction is unsigned, so quality must not exceed 100, and worst must not lie
    // below best.
    return best + static_cast<int>((100 - quality) * static_cast<uint32_t>(worst - best) / 99);
}

// What ChooseVideo settles for a request. A null encoder means there is none for it, which
// OpenVideo turns into a failure.
struct VideoChoice {
    const char* encoder;
    AVPixelFormat format; // AV_PIX_FMT_NONE: the encoder's best match for BGR24
    // Set where the request's quality applies; the other encoders get a profile or no quality
    // setting at all.
    bool lossy;
};

// Containers with their own codecs are settled in the first switch, where a codec the container
// does not single out gets its default: MP4 falls back to H.264, WebM to VP9. What is left is
// decided by codec alone in the second.
VideoChoice ChooseVideo(const ExportRequest& request) {
    const bool odd =
        (request.video->header.biWidth % 2) != 0 || (request.video->header.biHeight % 2) != 0;
    // 4:2:0 keeps one colour sample for each 2x2 block, and H.264 cannot state an odd picture size
    // in it. A 641x480 movie therefore goes out as 4:4:4.
    const AVPixelFormat delivery = odd ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
    switch (request.container) {
    case ExportContainer::Mp4:
        if (request.codec == AviVideoCodec::H265) {
            return {"libx265", delivery, true};
        }
        return {"libx264", delivery, true};
    case ExportContainer::WebM:
        if (request.codec == AviVideoCodec::Av1) {
            return {Av1Encoder(), delivery, true};
        }
        return {"libvpx-vp9", delivery, true};
    case ExportContainer::Mov:
        if (request.codec == AviVideoCodec::DnxHr) {
            const bool tenBits = request.profile == static_cast<uint32_t>(DnxHrProfile::Hqx);
            // The Hqx profile is the ten-bit one, and the pixel format has to agree with the
            // profile name OpenVideo passes on.
            return {"dnxhd", tenBits ? AV_PIX_FMT_YUV422P10 : AV_PIX_FMT_YUV422P, false};
        }
        return {"prores_ks", AV_PIX_FMT_YUV422P10, false};
    case ExportContainer::Matroska:
        if (request.codec == AviVideoCodec::H264) {
            return {"libx264", odd ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P, true};
        }
        return {"ffv1", AV_PIX_FMT_NONE, false};
    case ExportContainer::Gif:
        // The host's indices and colour table go in unchanged, which is why OpenVideo turns down
        // GIF requests that are not 8-bit.
        return {"gif", AV_PIX_FMT_PAL8, false};
    // AVI gets here, as do the containers meant for sound; the codec decides below.
    default:
        break;
    }
    // Only the two lossless AVI choices keep the palette. The other codecs have no such form, so
    // FillPicture's scaler turns 8-bit pictures into their colours.
    const bool palettized = request.video->header.biBitCount == 8;
    if (palettized && (request.codec == AviVideoCodec::Uncompressed ||
                       request.codec == AviVideoCodec::Lossless)) {
        // HuffYUV has no palette form: 8-bit pictures go in raw with their colour table, which
        // reads back as the same indices and palette instead of true colour.
        return {"rawvideo", AV_PIX_FMT_PAL8, false};
    }
    switch (request.codec) {
    case AviVideoCodec::Uncompressed:
        return {"rawvideo", AV_PIX_FMT_BGR24, false};
    case AviVideoCodec::Lossless:
        return {"huffyuv", AV_PIX_FMT_RGB24, false};
    case AviVideoCodec::Mjpeg:
        return {"mjpeg", AV_PIX_FMT_YUVJ420P, true};
    case AviVideoCodec::Mpeg4Part2:
        return {"mpeg4", AV_PIX_FMT_YUV420P, true};
    case AviVideoCodec::H264:
        return {"libx264", delivery, true};
    default:
        // The other containers' codecs: the options block of AVI never holds them.
        break;
    }
    return {nullptr, AV_PIX_FMT_NONE, false};
}

// Null when the container takes no sound or when this FFmpeg was built without the encoder;
// OpenSound fails on it.
const AVCodec* SoundEncoder(ExportContainer container, uint16_t bits) {
    switch (container) {
    case ExportContainer::Avi:
    case ExportContainer::Mov:
        // 8-bit wave sound is unsigned and 16-bit is signed little-endian, so these two PCM forms
        // hold the host's samples as they are.
        return avcodec_find_encoder(bits == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE);
    case ExportContainer::Mp4:
    case ExportContainer::M4a:
        return avcodec_find_encoder(AV_CODEC_ID_AAC);
    case ExportContainer::Matroska:
        // FLAC has no 8-bit form; such sound stays PCM to remain lossless.
        return avcodec_find_encoder(bits == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_FLAC);
    case ExportContainer::Flac:
        // 8-bit sound goes in as 16 bits, every sample kept.
        return avcodec_find_encoder(AV_CODEC_ID_FLAC);
    case ExportContainer::WebM:
    case ExportContainer::Opus:
        return avcodec_find_encoder_by_name("libopus");
    case ExportContainer::Mp3:
        return avcodec_find_encoder_by_name("libmp3lame");
    case ExportContainer::Ogg:
        return avcodec_find_encoder_by_name("libvorbis");
    case ExportContainer::Gif:
        break;
    }
    return nullptr;
}

// The host's rate when the encoder takes it, otherwise the nearest rate above it (Opus runs
// at 48 kHz and below), or the highest there is.
int EncoderSampleRate(const AVCodec& codec, int rate) {
    // A null list means the encoder does not restrict the rate.
    if (codec.supported_samplerates == nullptr) {
        return rate;
    }
    int above = 0;
    int highest = 0;
    for (const int* r = codec.supported_samplerates; *r != 0; ++r) {
        if (*r == rate) {
            return rate;
        }
        // The list need not be sorted, so the smallest rate above the wanted one is tracked. With
        // libopus, 44100 becomes 48000 and 22050 becomes 24000; 96000 has nothing above it and
        // gets the highest, 48000.
        if (*r > rate && (above == 0 || *r < above)) {
            above = *r;
        }
        highest = std::max(highest, *r);
    }
    return above != 0 ? above : highest;
}

} // namespace

void OutputContextDeleter::operator()(AVFormatContext* context) const {
    // The I/O context belongs to the writer's OutputFile.
    avformat_free_context(context);
}

// Returns null on any failure, and the unique_ptr then releases whatever was already set up. A
// descriptor of zero or more is written to instead of creating the path.
std::unique_ptr<HXMovieWriter> HXMovieWriter::Open(const char* path, const ExportRequest& request,
                                                   int fd) {
    if (path == nullptr || *path == '\0' || request.frameDuration == 0 ||
        request.frameDuration == MRP_NO_FRAME_RATE || (!request.video && !request.sound)) {
        return nullptr;
    }
    std::unique_ptr<HXMovieWriter> writer(new HXMovieWriter());
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, MuxerName(request.container), path) < 0 ||
        raw == nullptr) {
        return nullptr;
    }
    writer->m_output.reset(raw);
    // Must be set before OpenVideo and OpenSound: the first derives its time base from it, the
    // second the size of the silence buffer.
    writer->m_rate = ExportFrameRate(request.frameDuration);
    writer->m_packet.reset(av_packet_alloc());
    if (!writer->m_packet) {
        return nullptr;
    }
    if (request.video != nullptr && !writer->OpenVideo(request)) {
        return nullptr;
    }
    // GIF carries no sound, so a sound request is dropped for it rather than refused. If sound was
    // all that was asked for, the check for at least one stream below fails.
    if (request.sound != nullptr && request.container != ExportContainer::Gif &&
        !writer->OpenSound(request)) {
        return nullptr;
    }
    if (writer->m_videoStream == nullptr && writer->m_soundStream == nullptr) {
        return nullptr;
    }
    AVFormatContext& output = *writer->m_output;
    // Some muxers do their own input and output and must not be given a context. For the rest, the
    // custom flag tells FFmpeg that the context is not its own to close.
    if ((output.oformat->flags & AVFMT_NOFILE) == 0) {
        writer->m_file = fd >= 0 ? OutputFile::FromDescriptor(fd) : OutputFile::Create(path);
        if (!writer->m_file) {
            return nullptr;
        }
        output.pb = writer->m_file->Context();
        output.flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    // Both streams have to exist by now, since the header describes them. The muxer may replace
    // the streams' time bases here, so EncodeNow rescales every packet.
    if (avformat_write_header(&output, nullptr) < 0) {
        return nullptr;
    }
    // Close writes a trailer only when this is set, as FFmpeg allows one only after a successful
    // header.
    writer->m_headerWritten = true;
    // One thread asked for: none of its own for the encoders either.
    writer->m_encoding =
        std::make_unique<HXEncodeQueue>(DecoderThreadCount() == 1 ? 0 : kEncodeDepth);
    // The queue is in place before a caller gets the writer; Encode, Write and Close use it
    // without a check.
    return writer;
}

// Neither the encoders' flush nor the trailer happens here; a complete file needs Close.
HXMovieWriter::~HXMovieWriter() = default;

// Checks the host's format, then sets up encoder, stream, picture buffer and scaler in that order,
// as each step takes its sizes or parameters from the one before.
bool HXMovieWriter::OpenVideo(const ExportRequest& request) {
    const MRPBITMAPINFOHEADER& header = request.video->header;
    const bool palettized = header.biBitCount == 8;
    // Only uncompressed 24-bit or 8-bit pictures with a positive height, which means bottom-up
    // rows, are taken. FillPicture relies on that row order.
    if (header.biWidth <= 0 || header.biHeight <= 0 || header.biWidth > 16384 ||
        header.biHeight > 16384 || header.biCompression != MRP_BI_RGB ||
        (header.biBitCount != 24 && !palettized) ||
        (request.container == ExportContainer::Gif && !palettized)) {
        return false;
    }
    // Kept because WriteVideo compares each frame's header with it.
    m_videoInfo = *request.video;
    m_hostVideo = request.videoStream;
    const VideoChoice choice = ChooseVideo(request);
    const AVCodec* codec = choice.encoder ? avcodec_find_encoder_by_name(choice.encoder) : nullptr;
    if (codec == nullptr) {
        return false;
    }
    m_videoEncoder.reset(avcodec_alloc_context3(codec));
    if (!m_videoEncoder) {
        return false;
    }
    AVCodecContext& encoder = *m_videoEncoder;
    encoder.width = header.biWidth;
    encoder.height = header.biHeight;
    // MPEG-4 part 2 stores the time base in 16 bits; the nearest such rate is used there.
    const int64_t maxBase = codec->id == AV_CODEC_ID_MPEG4 ? 65535 : INT32_MAX;
    // The time base is the rate turned over: 30000/1001 frames per second gives 1001/30000, so one
    // tick is one frame and a frame number serves as its pts. Above maxBase, av_reduce settles for
    // the closest fraction that fits.
    av_reduce(&encoder.time_base.num, &encoder.time_base.den, m_rate.den, m_rate.num, maxBase);
    // Taken back from the reduced time base, not from m_rate, so the two agree even where the rate
    // was approximated.
    encoder.framerate = av_inv_q(encoder.time_base);
    encoder.pix_fmt = choice.format;
    if (encoder.pix_fmt == AV_PIX_FMT_NONE) {
        encoder.pix_fmt =
            avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGR24, 0, nullptr);
    }
    encoder.sample_aspect_ratio = AVRational{1, 1};
    encoder.thread_count = DecoderThreadCount();
    // Containers such as MP4 keep the codec's setup data in the file header instead of in the
    // packets. The encoder has to know before it is opened.
    if ((m_output->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* settings = nullptr;
    // Keeps the unsigned 100 - quality in the scales below from wrapping.
    const uint32_t quality = std::clamp<uint32_t>(request.quality, 1, 100);
    // The slower the preset, the more effort: 0 for ultrafast to 8 for veryslow.
    const int effort = static_cast<int>(request.preset);
    if (choice.lossy && (codec->id == AV_CODEC_ID_H264 || codec->id == AV_CODEC_ID_HEVC)) {
        av_dict_set_int(&settings, "crf", QualityScale(quality, 10, 50), 0);
        av_dict_set(&settings, "preset", H264PresetName(request.preset), 0);
        if (codec->id == AV_CODEC_ID_HEVC) {
            av_dict_set(&settings, "x265-params", "log-level=error", 0);
        }
    } else if (choice.lossy && (codec->id == AV_CODEC_ID_VP9 || codec->id == AV_CODEC_ID_AV1)) {
        // Constant quality: no bit rate aimed at.
        encoder.bit_rate = 0;
        // Runs from 4 at quality 100 to 63 at quality 1; quality 75 gives 4 + 25 * 59 / 99 = 18.
        av_dict_set_int(&settings, "crf", QualityScale(quality, 4, 63), 0);
        if (std::strcmp(codec->name, "libsvtav1") == 0) {
            // Higher numbers are faster for this encoder, so effort counts down: effort 0 gives
            // 12, effort 8 gives 6.
            av_dict_set_int(&settings, "preset", std::min(12, 14 - effort), 0);
        } else if (codec->id == AV_CODEC_ID_AV1) {
            // libaom's speeds run the same way: effort 0 gives 8 and effort 8 gives 2.
            av_dict_set_int(&settings, "cpu-used", std::min(8, 10 - effort), 0);
            av_dict_set_int(&settings, "row-mt", 1, 0);
        } else {
            av_dict_set(&settings, "deadline", "good", 0);
            // VP9's good deadline takes speeds up to 5, so efforts 0 to 3 all give 5, and effort 8
            // gives 0.
            av_dict_set_int(&settings, "cpu-used", std::min(5, 8 - effort), 0);
            av_dict_set_int(&settings, "row-mt", 1, 0);
        }
    } else if (codec->id == AV_CODEC_ID_PRORES) {
        av_dict_set(&settings, "profile", ProResProfileName(request.profile), 0);
    } else if (codec->id == AV_CODEC_ID_DNXHD) {
        av_dict_set(&settings, "profile", DnxHrProfileName(request.profile), 0);
    } else if (choice.lossy) {
        // MJPEG and MPEG-4 part 2 end up here with a fixed quantizer from 2 (quality 100) to 31
        // (quality 1); quality 50 gives 2 + 1450 / 99 = 16. FFmpeg expects it in lambda units,
        // hence the factor.
        const int scale = 2 + static_cast<int>((100 - quality) * 29 / 99);
        encoder.flags |= AV_CODEC_FLAG_QSCALE;
        encoder.global_quality = scale * FF_QP2LAMBDA;
    }
    if (codec->id == AV_CODEC_ID_FFV1) {
        // Every picture a key frame: an edited movie is read in any order.
        encoder.gop_size = 1;
        // Version 3 of FFV1 is what allows the per-slice checksums switched on next.
        av_dict_set(&settings, "level", "3", 0);
        av_dict_set(&settings, "slicecrc", "1", 0);
    }
    const int opened = avcodec_open2(&encoder, codec, &settings);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed whether or
    // not opening worked.
    av_dict_free(&settings);
    if (opened < 0) {
        return false;
    }
    // Added after the encoder is opened, because only then do its parameters include the setup
    // data the container's header needs.
    m_videoStream = avformat_new_stream(m_output.get(), nullptr);
    if (m_videoStream == nullptr ||
        avcodec_parameters_from_context(m_videoStream->codecpar, &encoder) < 0) {
        return false;
    }
    if (codec->id == AV_CODEC_ID_HEVC && request.container == ExportContainer::Mp4) {
        // The tag other players and editors look for in MPEG-4.
        m_videoStream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    }
    m_videoStream->time_base = encoder.time_base;
    m_videoStream->avg_frame_rate = encoder.framerate;
    m_picture.reset(av_frame_alloc());
    if (!m_picture) {
        return false;
    }
    m_picture->format = encoder.pix_fmt;
    m_picture->width = encoder.width;
    m_picture->height = encoder.height;
    if (av_frame_get_buffer(m_picture.get(), 0) < 0) {
        return false;
    }
    // No scaler is made for paletted output, and FillPicture takes a missing scaler as the sign to
    // copy the indices directly.
    if (encoder.pix_fmt != AV_PIX_FMT_PAL8) {
        m_scaler =
            MakePictureScaler(encoder.width, encoder.height,
                              palettized ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24, encoder.pix_fmt);
        if (!m_scaler) {
            return false;
        }
    }
    return true;
}

// Sets up the chain the sound runs through: resampler, FIFO, encoder. The host's sizes and the
// encoder's rarely match, so the FIFO stands between them.
bool HXMovieWriter::OpenSound(const ExportRequest& request) {
    const MRPWAVEFORMATEX& format = request.sound->format;
    // The block size has to follow from channels and bits, 2 * 16 / 8 = 4 for 16-bit stereo. This
    // also rules out zero, by which WriteSound divides.
    if (format.wFormatTag != MRP_WAVE_FORMAT_PCM ||
        (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) || format.nChannels == 0 ||
        format.nChannels > 8 || format.nSamplesPerSec == 0 || format.nSamplesPerSec > 768000 ||
        format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) {
        return false;
    }
    m_soundFormat = format;
    m_hostSound = request.soundStream;
    const AVCodec* codec = SoundEncoder(request.container, format.wBitsPerSample);
    if (codec == nullptr) {
        return false;
    }
    m_soundEncoder.reset(avcodec_alloc_context3(codec));
    if (!m_soundEncoder) {
        return false;
    }
    AVCodecContext& encoder = *m_soundEncoder;
    const AVSampleFormat input = format.wBitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    // The encoder's first format is the fallback; the loop switches to the host's own format where
    // it is listed. AAC takes only planar float and so keeps the fallback.
    encoder.sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : input;
    for (const AVSampleFormat* f = codec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE;
         ++f) {
        if (*f == input) {
            encoder.sample_fmt = input;
        }
    }
    av_channel_layout_default(&encoder.ch_layout, format.nChannels);
    encoder.sample_rate = EncoderSampleRate(*codec, static_cast<int>(format.nSamplesPerSec));
    // One tick per sample at the encoder's rate, which is what m_soundPts counts.
    encoder.time_base = AVRational{1, encoder.sample_rate};
    if (codec->id == AV_CODEC_ID_AAC || codec->id == AV_CODEC_ID_OPUS) {
        // 64 kbit/s for each channel, so 128 kbit/s for stereo.
        encoder.bit_rate = 64000LL * format.nChannels;
    } else if (codec->id == AV_CODEC_ID_MP3) {
        encoder.bit_rate = 96000LL * format.nChannels;
    } else if (codec->id == AV_CODEC_ID_VORBIS) {
        // libvorbis's quality 5, some 160 kbit/s for stereo.
        encoder.flags |= AV_CODEC_FLAG_QSCALE;
        encoder.global_quality = 5 * FF_QP2LAMBDA;
    }
    if ((m_output->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* settings = nullptr;
    if (codec->id == AV_CODEC_ID_AAC) {
        // Noise substitution makes the decoder draw from a random state carried from frame to
        // frame, so a file read from the middle would not give the same samples.
        av_dict_set(&settings, "aac_pns", "0", 0);
    }
    const int opened = avcodec_open2(&encoder, codec, &settings);
    av_dict_free(&settings);
    if (opened < 0) {
        return false;
    }
    m_soundStream = avformat_new_stream(m_output.get(), nullptr);
    if (m_soundStream == nullptr ||
        avcodec_parameters_from_context(m_soundStream->codecpar, &encoder) < 0) {
        return false;
    }
    m_soundStream->time_base = encoder.time_base;
    // The channel layout is the same on both sides; only the sample format and the rate may
    // change.
    SwrContext* raw = nullptr;
    if (swr_alloc_set_opts2(&raw, &encoder.ch_layout, encoder.sample_fmt, encoder.sample_rate,
                            &encoder.ch_layout, input, static_cast<int>(format.nSamplesPerSec), 0,
                            nullptr) < 0) {
        return false;
    }
    m_resampler.reset(raw);
    // 4096 is a starting size; the FIFO grows when more is written.
    m_fifo.reset(av_audio_fifo_alloc(encoder.sample_fmt, format.nChannels, 4096));
    m_samples.reset(av_frame_alloc());
    // Stands in for frames whose sound the host leaves out, sized for the most samples one frame
    // can hold. Unsigned 8-bit sound rests at 0x80, not at zero.
    m_silence.assign(MRPSoundFrameCapacity(format.nSamplesPerSec, GridRate()) * format.nBlockAlign,
                     format.wBitsPerSample == 8 ? 0x80 : 0x00);
    return swr_init(m_resampler.get()) >= 0 && m_fifo && m_samples;
}

// Queues one frame for EncodeNow; a null frame travels as an empty reference and flushes the
// encoder. The clone shares the pixels or samples instead of copying them, which is why
// FreshPicture must check for a writable buffer before the next picture.
bool HXMovieWriter::Encode(AVCodecContext& encoder, AVStream& stream, const AVFrame* frame) {
    // The job holds its own reference: the caller goes on to fill its frame again.
    std::shared_ptr<AVFrame> held;
    if (frame != nullptr) {
        held.reset(av_frame_clone(frame), [](AVFrame* f) { av_frame_free(&f); });
        if (!held) {
            return false;
        }
    }
    return m_encoding->Push(
        [this, &encoder, &stream, held] { return EncodeNow(encoder, stream, held.get()); });
}

// The queued job's work: sends one frame, or null to begin draining, then takes out every packet
// the encoder has ready. One frame may yield none or several. Because the encoder is emptied each
// time, it has room for the next frame.
bool HXMovieWriter::EncodeNow(AVCodecContext& encoder, AVStream& stream, const AVFrame* frame) {
    if (avcodec_send_frame(&encoder, frame) < 0) {
        return false;
    }
    for (;;) {
        const int received = avcodec_receive_packet(&encoder, m_packet.get());
        // The encoder wants more input, or is fully drained after a flush. Writes are buffered, so
        // a disk error may show only in the context's error field, which is checked here.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return m_output->pb == nullptr || m_output->pb->error >= 0;
        }
        if (received < 0) {
            return false;
        }
        // The muxer may have chosen another time base in the header. Frame 10 at 1/25 becomes 400
        // in a stream counted in milliseconds.
        av_packet_rescale_ts(m_packet.get(), encoder.time_base, stream.time_base);
        m_packet->stream_index = stream.index;
        // Takes over the packet's reference and leaves it blank, so m_packet can be reused. It
        // also orders the packets of both streams by time.
        if (av_interleaved_write_frame(m_output.get(), m_packet.get()) < 0) {
            return false;
        }
    }
}

MRPFRAMERATE HXMovieWriter::GridRate() const {
    return MRPFRAMERATE{static_cast<uint32_t>(m_rate.num), static_cast<uint32_t>(m_rate.den)};
}

// Makes m_picture a frame that may be overwritten. Queued jobs and encoders with lookahead keep
// references to earlier pictures, so a buffer counts as free only when this writer holds the sole
// reference.
bool HXMovieWriter::FreshPicture() {
    if (av_frame_is_writable(m_picture.get()) != 0) {
        return true;
    }
    // Still held by the encoder: one it has let go of since, or a new buffer, instead of
    // overwriting one it is still reading.
    for (HXAvFramePtr& held : m_heldPictures) {
        if (av_frame_is_writable(held.get()) != 0) {
            // The busy picture takes the free one's place in the pool, to be tried again later.
            std::swap(held, m_picture);
            return true;
        }
    }
    constexpr std::size_t kMostHeld = 64;
    // The pool grows until it holds this many pictures. After that, the busy buffer is simply let
    // go, and its other holders free it when they are done.
    if (m_heldPictures.size() < kMostHeld) {
        HXAvFramePtr next(av_frame_clone(m_picture.get()));
        if (next) {
            m_heldPictures.push_back(std::move(m_picture));
            m_picture = std::move(next);
        }
    }
    const int format = m_picture->format;
    const int width = m_picture->width;
    const int height = m_picture->height;
    // Unreferencing also resets format and size, so they are saved above and put back before the
    // new buffer is allocated.
    av_frame_unref(m_picture.get());
    m_picture->format = format;
    m_picture->width = width;
    m_picture->height = height;
    return av_frame_get_buffer(m_picture.get(), 0) >= 0;
}

// Turns the host's bottom-up picture into a top-down one in the encoder's format, through the
// scaler or, for paletted output, by copying indices.
bool HXMovieWriter::FillPicture(const HostPicture& host) {
    if (!FreshPicture()) {
        return false;
    }
    const int height = host.height;
    if (m_scaler) {
        // The converters read past the end of the host's memory; near the end of a page, a
        // copy with room after it is read instead.
        const uint8_t* pixels = host.pixels;
        const size_t bytes = host.stride * static_cast<size_t>(height);
        if (!ReadableAfter(pixels + bytes)) {
            m_paddedCopy.resize(bytes + kConverterOverread);
            std::memcpy(m_paddedCopy.data(), pixels, bytes);
            pixels = m_paddedCopy.data();
        }
        // Bottom-up rows: start at the last one and step backwards.
        PicturePlanes source;
        // For 640x480 in 24 bits the stride is 1920, so reading starts at byte 479 * 1920 = 919680
        // and each step goes back 1920.
        source.data[0] = pixels + host.stride * static_cast<size_t>(height - 1);
        source.linesize[0] = -static_cast<int>(host.stride);
        if (host.palettized) {
            // FFmpeg expects a paletted picture's colours in the second plane, as 32-bit ARGB
            // words.
            source.data[1] = reinterpret_cast<const uint8_t*>(host.palette.data());
        }
        PicturePlanes target;
        for (int p = 0; p < 4; ++p) {
            target.data[p] = m_picture->data[p];
            target.linesize[p] = m_picture->linesize[p];
        }
        return ScalePicture(*m_scaler, host.width, height,
                            host.palettized ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24, source,
                            static_cast<AVPixelFormat>(m_picture->format), target);
    }
    // Copied row by row because the rows are turned over and the frame's line size may be wider
    // than the picture.
    for (int row = 0; row < height; ++row) {
        std::memcpy(m_picture->data[0] + static_cast<ptrdiff_t>(row) * m_picture->linesize[0],
                    host.pixels + host.stride * static_cast<size_t>(height - 1 - row),
                    static_cast<size_t>(host.width));
    }
    std::memcpy(m_picture->data[1], host.palette.data(), sizeof(uint32_t) * kPaletteEntries);
    return true;
}

bool HXMovieWriter::WriteVideo(const MRPSTREAMDATA& data, int32_t frame) {
    const auto* header = static_cast<const MRPBITMAPINFOHEADER*>(data.header);
    const MRPBITMAPINFOHEADER& wanted = m_videoInfo.header;
    // The encoder and buffers were set up for one size and depth, so a frame that differs is
    // refused instead of being converted.
    if (data.kind != MRP_STREAM_VIDEO || header == nullptr || header->biWidth != wanted.biWidth ||
        header->biHeight != wanted.biHeight || header->biBitCount != wanted.biBitCount ||
        header->biCompression != MRP_BI_RGB) {
        return false;
    }
    const uint32_t entries = ColourTableEntries(*header);
    const size_t stride = MRPRowStride(header->biWidth, header->biBitCount);
    const size_t imageBytes = stride * static_cast<size_t>(header->biHeight);
    // For video, data.data is an offset from the header to the pixels, and it must land right
    // behind the colour table: 1024 bytes after the header for 256 entries. The length must cover
    // all rows, since they are read without further checks.
    if (entries > kPaletteEntries || data.data != sizeof(MRPBITMAPINFOHEADER) + 4u * entries ||
        data.length < imageBytes) {
        return false;
    }
    const auto* block = reinterpret_cast<const uint8_t*>(header);
    const auto* table = reinterpret_cast<const MRPRGBQUAD*>(block + sizeof(MRPBITMAPINFOHEADER));
    HostPicture host;
    host.pixels = block + data.data;
    host.stride = stride;
    host.width = header->biWidth;
    host.height = header->biHeight;
    host.palettized = header->biBitCount == 8;
    if (host.palettized) {
        for (uint32_t i = 0; i < entries; ++i) {
            // Red 0x12, green 0x34 and blue 0x56 become 0xFF123456, fully opaque.
            host.palette[i] = 0xFF000000u | (uint32_t{table[i].rgbRed} << 16) |
                              (uint32_t{table[i].rgbGreen} << 8) | table[i].rgbBlue;
        }
    }
    // Converted here, on the host's thread, which reuses its frame once this returns: the
    // encoding thread only encodes and writes.
    if (!FillPicture(host)) {
        return false;
    }
    m_picture->pts = frame;
    return Encode(*m_videoEncoder, *m_videoStream, m_picture.get());
}

// Cuts the FIFO into encoder-sized frames and queues them. With frames of 1024 and 2500 samples
// waiting, two go out and 452 stay until more arrives or flush sends them as a short last frame.
bool HXMovieWriter::SendSound(bool flush) {
    AVCodecContext& encoder = *m_soundEncoder;
    const bool fixedSize = encoder.frame_size > 0 &&
                           (encoder.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) == 0;
    // Encoders that take any size, such as PCM, get up to 4096 samples at a time.
    const int chunk = fixedSize ? encoder.frame_size : 4096;
    while (av_audio_fifo_size(m_fifo.get()) >= chunk ||
           (flush && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int count = std::min(chunk, av_audio_fifo_size(m_fifo.get()));
        // A queued job may still hold the last buffer, so each chunk gets a new one; unreferencing
        // drops only this side's hold.
        av_frame_unref(m_samples.get());
        m_samples->nb_samples = count;
        m_samples->format = encoder.sample_fmt;
        m_samples->sample_rate = encoder.sample_rate;
        if (av_channel_layout_copy(&m_samples->ch_layout, &encoder.ch_layout) < 0 ||
            av_frame_get_buffer(m_samples.get(), 0) < 0 ||
            av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(m_samples->data), count) !=
                count) {
            return false;
        }
        m_samples->pts = m_soundPts;
        m_soundPts += count;
        if (!Encode(encoder, *m_soundStream, m_samples.get())) {
            return false;
        }
    }
    return true;
}

// Converts samples to the encoder's format and rate and adds them to the FIFO. Null samples with a
// count of 0 draw out what the resampler still holds back.
bool HXMovieWriter::QueueSound(const uint8_t* samples, int count) {
    // At the same rate in and out the converter only changes the sample layout, never the
    // count; a new rate (Opus) holds a few samples back until the flush.
    const int room = swr_get_out_samples(m_resampler.get(), count);
    if (room < 0) {
        return false;
    }
    // Nothing can come out, as in a flush with nothing held back.
    if (room == 0) {
        return true;
    }
    uint8_t** converted = nullptr;
    int lineSize = 0;
    if (av_samples_alloc_array_and_samples(&converted, &lineSize, m_soundFormat.nChannels, room,
                                           m_soundEncoder->sample_fmt, 0) < 0) {
        return false;
    }
    const uint8_t* input[1] = {samples};
    // room is only an upper bound; done is what really came out, and just that many are queued.
    const int done = swr_convert(m_resampler.get(), converted, room,
                                 samples != nullptr ? input : nullptr, count);
    const bool queued =
        done >= 0 &&
        av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(converted), done) == done;
    // All planes lie in one block that starts at the first pointer, so it goes first and the
    // pointer array after it.
    av_freep(&converted[0]);
    av_freep(&converted);
    return queued;
}

bool HXMovieWriter::WriteSound(const uint8_t* samples, size_t bytes) {
    // Only whole sample blocks count: 10 bytes at 4 bytes a block make 2, and the rest is ignored.
    const int count = static_cast<int>(bytes / m_soundFormat.nBlockAlign);
    if (count == 0) {
        return true;
    }
    return QueueSound(samples, count) && SendSound(false);
}

bool HXMovieWriter::Write(MRPSTREAMDATA* const* data, int32_t frame) {
    // A failure is final: once m_failed is set, later frames are refused, so nothing is written
    // after a gap.
    if (m_closed || m_failed || data == nullptr || frame < 0) {
        return false;
    }
    bool ok = true;
    if (m_videoStream != nullptr) {
        // The host's array is indexed by its own stream numbers from the request, not by the
        // file's.
        const MRPSTREAMDATA* video = data[m_hostVideo];
        ok = video != nullptr && WriteVideo(*video, frame);
    }
    if (ok && m_soundStream != nullptr) {
        const MRPSTREAMDATA* sound = data[m_hostSound];
        if (sound == nullptr) {
            // The frame's own share of the sound, as the frame grid cuts it.
            const uint32_t sampleRate = m_soundFormat.nSamplesPerSec;
            // Taking the difference of two frame starts keeps the shares adding up without drift.
            // At 44100 Hz and 30000/1001 frames per second a frame lasts 1471.47 samples, so the
            // shares vary in size.
            const int64_t samples = MRPSoundFrameStart(int64_t{frame} + 1, sampleRate, GridRate()) -
                                    MRPSoundFrameStart(frame, sampleRate, GridRate());
            const size_t bytes = static_cast<size_t>(samples) * m_soundFormat.nBlockAlign;
            ok = WriteSound(m_silence.data(), std::min(bytes, m_silence.size()));
        } else {
            // For sound, data is the address of the samples itself, and it may be zero only when
            // the length is too.
            ok = sound->kind == MRP_STREAM_SOUND && (sound->data != 0 || sound->length == 0) &&
                 WriteSound(reinterpret_cast<const uint8_t*>(sound->data), sound->length);
        }
    }
    // The file's error state belongs to the encoding thread, which reports it itself.
    if (!ok || m_encoding->Failed()) {
        m_failed = true;
        return false;
    }
    return true;
}

// Works once; a second call returns false. After an earlier failure the encoders are not flushed,
// but the trailer and the file are still dealt with.
bool HXMovieWriter::Close() {
    if (m_closed) {
        return false;
    }
    m_closed = true;
    // The encoders are flushed here, on this thread, once their own has finished.
    bool ok = m_encoding->Finish() && !m_failed;
    m_encoding = std::make_unique<HXEncodeQueue>(0);
    if (ok && m_soundEncoder) {
        // The order follows the sound's path: the resampler's remainder into the FIFO, the FIFO's
        // remainder into the encoder, then null to drain the encoder.
        ok = QueueSound(nullptr, 0) && SendSound(true) &&
             Encode(*m_soundEncoder, *m_soundStream, nullptr);
    }
    if (ok && m_videoEncoder) {
        ok = Encode(*m_videoEncoder, *m_videoStream, nullptr);
    }
    if (m_headerWritten) {
        // The call stands before ok in the condition, so it runs even when something failed
        // earlier; the file's Finish below is written the same way.
        ok = av_write_trailer(m_output.get()) >= 0 && ok;
    }
    if (m_file) {
        ok = m_file->Finish() && ok;
    }
    return ok;
}

} // namespace hxmovie
