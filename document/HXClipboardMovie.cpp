/*
 * Re-encodes a movie into an AVI of raw video and 16-bit PCM through FFmpeg. SaveClipboardMovie
 * sets up one Track for each stream carried over, holding its decoder, converter and encoder, then
 * passes the packets read for it down the chain Decode, Encode, WritePackets. The output context
 * and one set of packets and frames are shared by the tracks and reused, so each step drains what
 * it produced before the next input arrives. At the end each decoder and then its encoder is
 * flushed, and only after that is the trailer written.
 */
#include "HXClipboardMovie.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include "HXAvOwners.h"
#include "HXProgress.h"
#include "mrpinputfile.h"

namespace {

struct InputFree {
    void operator()(AVFormatContext* context) const noexcept { avformat_close_input(&context); }
};
struct OutputFree {
    void operator()(AVFormatContext* context) const noexcept {
        // avformat_free_context does not close the file, so it is closed first. pb is null when
        // the file was never opened or SaveClipboardMovie has already closed it, which keeps the
        // close from happening twice.
        if (context->pb != nullptr) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputFree>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;

// One stream carried over: decoded, turned into uncompressed video or 16-bit PCM, encoded.
struct Track {
    int input = -1;
    AVStream* out = nullptr;
    HXAvCodecContextPtr decoder;
    HXAvCodecContextPtr encoder;
    HXSwsPtr scaler;
    HXSwrPtr resampler;
    HXAvFramePtr converted;
    // Timestamp of the next frame in the encoder's time base: it counts frames for video and
    // samples per channel for sound.
    int64_t nextPts = 0;
};

HXAvCodecContextPtr OpenDecoder(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (codec == nullptr) {
        return nullptr;
    }
    HXAvCodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0 ||
        avcodec_open2(context.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    return context;
}

bool AddVideo(AVFormatContext& output, const AVStream& stream, Track& track) {
    track.decoder = OpenDecoder(stream);
    const AVCodec* raw = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
    if (!track.decoder || raw == nullptr || track.decoder->width <= 0 ||
        track.decoder->height <= 0) {
        return false;
    }
    track.encoder.reset(avcodec_alloc_context3(raw));
    if (!track.encoder) {
        return false;
    }
    AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) {
        // With neither rate usable, 15 frames a second are assumed. The time base below is the
        // inverse, 1/15, so that one frame is one tick and nextPts can simply count up.
        rate = AVRational{15, 1};
    }
    // Palette movies stay 8-bit with their colour table, everything else becomes 24-bit.
    const AVPixelFormat format =
        track.decoder->pix_fmt == AV_PIX_FMT_PAL8 ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24;
    track.encoder->width = track.decoder->width;
    track.encoder->height = track.decoder->height;
    track.encoder->pix_fmt = format;
    track.encoder->time_base = av_inv_q(rate);
    if (output.oformat->flags & AVFMT_GLOBALHEADER) {
        track.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(track.encoder.get(), raw, nullptr) < 0) {
        return false;
    }
    track.converted.reset(av_frame_alloc());
    if (!track.converted) {
        return false;
    }
    track.converted->format = format;
    track.converted->width = track.encoder->width;
    track.converted->height = track.encoder->height;
    return av_frame_get_buffer(track.converted.get(), 0) >= 0;
}

bool AddSound(AVFormatContext& output, const AVStream& stream, Track& track) {
    track.decoder = OpenDecoder(stream);
    const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!track.decoder || pcm == nullptr || track.decoder->sample_rate <= 0 ||
        track.decoder->ch_layout.nb_channels <= 0) {
        return false;
    }
    track.encoder.reset(avcodec_alloc_context3(pcm));
    if (!track.encoder) {
        return false;
    }
    track.encoder->sample_fmt = AV_SAMPLE_FMT_S16;
    track.encoder->sample_rate = track.decoder->sample_rate;
    if (av_channel_layout_copy(&track.encoder->ch_layout, &track.decoder->ch_layout) < 0) {
        return false;
    }
    // One tick per sample, 1/44100 s at 44100 Hz, so a frame's pts is the number of samples before
    // it.
    track.encoder->time_base = AVRational{1, track.decoder->sample_rate};
    if (output.oformat->flags & AVFMT_GLOBALHEADER) {
        track.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(track.encoder.get(), pcm, nullptr) < 0) {
        return false;
    }
    SwrContext* resampler = nullptr;
    // Output settings come first, input second. Rate and channel layout are equal on both sides,
    // so only the sample format changes.
    if (swr_alloc_set_opts2(&resampler, &track.encoder->ch_layout, AV_SAMPLE_FMT_S16,
                            track.encoder->sample_rate, &track.decoder->ch_layout,
                            track.decoder->sample_fmt, track.decoder->sample_rate, 0,
                            nullptr) < 0) {
        return false;
    }
    track.resampler.reset(resampler);
    return swr_init(resampler) >= 0;
}

bool WritePackets(AVFormatContext& output, Track& track, AVPacket& packet) {
    for (;;) {
        const int got = avcodec_receive_packet(track.encoder.get(), &packet);
        // EAGAIN means the encoder wants another frame, EOF that it is fully flushed; both are the
        // normal end of this loop.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
            return true;
        }
        if (got < 0) {
            return false;
        }
        packet.stream_index = track.out->index;
        // avformat_write_header may have replaced the stream's time base, so timestamps are
        // converted from the encoder's. Frame 30 at 1/15 is 2 seconds in, which is 2000 in a time
        // base of 1/1000.
        av_packet_rescale_ts(&packet, track.encoder->time_base, track.out->time_base);
        if (av_interleaved_write_frame(&output, &packet) < 0) {
            return false;
        }
    }
}

// Converts one decoded frame and sends it to the encoder (null flushes it).
bool Encode(AVFormatContext& output, Track& track, const AVFrame* decoded, AVPacket& packet) {
    if (decoded == nullptr) {
        return avcodec_send_frame(track.encoder.get(), nullptr) >= 0 &&
               WritePackets(output, track, packet);
    }
    AVFrame* frame = track.converted.get();
    if (track.encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        // The encoder's size went into the file header, so a picture that changes size midway ends
        // the save.
        if (decoded->width != track.encoder->width || decoded->height != track.encoder->height) {
            return false;
        }
        if (track.encoder->pix_fmt == AV_PIX_FMT_PAL8) {
            // av_frame_make_writable gives the frame a fresh buffer if the encoder still holds the
            // last one; av_frame_copy takes the palette along with the pixels.
            if (decoded->format != AV_PIX_FMT_PAL8 || av_frame_make_writable(frame) < 0 ||
                av_frame_copy(frame, decoded) < 0) {
                return false;
            }
            frame->pts = track.nextPts++;
            return avcodec_send_frame(track.encoder.get(), frame) >= 0 &&
                   WritePackets(output, track, packet);
        }
        // sws_getCachedContext returns the given context when the parameters still match, else
        // frees it and makes a new one. release() hands it over so that reset does not free it a
        // second time.
        track.scaler.reset(sws_getCachedContext(
            track.scaler.release(), decoded->width, decoded->height,
            static_cast<AVPixelFormat>(decoded->format), track.encoder->width,
            track.encoder->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr));
        if (!track.scaler || av_frame_make_writable(frame) < 0 ||
            sws_scale(track.scaler.get(), decoded->data, decoded->linesize, 0, decoded->height,
                      frame->data, frame->linesize) < 0) {
            return false;
        }
        frame->pts = track.nextPts++;
    } else {
        HXAvFramePtr sound(av_frame_alloc());
        if (!sound) {
            return false;
        }
        sound->format = AV_SAMPLE_FMT_S16;
        sound->sample_rate = track.encoder->sample_rate;
        if (av_channel_layout_copy(&sound->ch_layout, &track.encoder->ch_layout) < 0) {
            return false;
        }
        // An upper bound, used to size the buffer; the true count comes back from swr_convert and
        // replaces it.
        sound->nb_samples = swr_get_out_samples(track.resampler.get(), decoded->nb_samples);
        if (sound->nb_samples <= 0) {
            return true;
        }
        if (av_frame_get_buffer(sound.get(), 0) < 0) {
            return false;
        }
        const int made =
            swr_convert(track.resampler.get(), sound->data, sound->nb_samples,
                        const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
        if (made < 0) {
            return false;
        }
        if (made == 0) {
            return true;
        }
        sound->nb_samples = made;
        sound->pts = track.nextPts;
        // Frames of 1152 samples thus get the timestamps 0, 1152 and 2304.
        track.nextPts += made;
        track.converted = std::move(sound);
        frame = track.converted.get();
    }
    return avcodec_send_frame(track.encoder.get(), frame) >= 0 &&
           WritePackets(output, track, packet);
}

// Decodes what the packet (null: the end) yields and encodes it.
bool Decode(AVFormatContext& output, Track& track, const AVPacket* input, AVFrame& decoded,
            AVPacket& packet) {
    // The loop below empties the decoder before returning, so the next packet finds room. A null
    // packet starts the flush instead, and the loop then delivers the frames held back.
    if (avcodec_send_packet(track.decoder.get(), input) < 0 && input != nullptr) {
        return true; // a damaged packet is skipped, as a player would
    }
    for (;;) {
        const int got = avcodec_receive_frame(track.decoder.get(), &decoded);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
            return true;
        }
        if (got < 0) {
            return false;
        }
        const bool encoded = Encode(output, track, &decoded, packet);
        av_frame_unref(&decoded);
        if (!encoded) {
            return false;
        }
    }
}

int Percent(const AVFormatContext& input, const AVStream& stream, const AVPacket& packet) {
    if (input.duration <= 0 || packet.pts == AV_NOPTS_VALUE) {
        return 0;
    }
    const int64_t at = av_rescale_q(packet.pts, stream.time_base, AV_TIME_BASE_Q);
    // Both values are in microseconds: a packet at 3 s of a 12 s movie gives 3000000 * 100 /
    // 12000000 = 25. The clamp catches timestamps before zero or past the stated duration.
    return static_cast<int>(std::clamp<int64_t>(at * 100 / input.duration, 0, 100));
}

} // namespace

bool SaveClipboardMovie(const std::filesystem::path& source, const std::filesystem::path& target,
                        HXProgress& progress) {
    // FFmpeg opens the name itself and would wait for ever on a pipe or a device.
    AVFormatContext* opened = nullptr;
    if (!MRPIsInputFile(source.c_str()) ||
        avformat_open_input(&opened, source.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    InputPtr input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return false;
    }
    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, "avi", target.c_str()) < 0 ||
        made == nullptr) {
        return false;
    }
    OutputPtr output(made);

    // At most two streams: the video first, then the sound.
    std::vector<Track> tracks;
    // Each pass takes the first fitting stream of its type and then breaks off. Cover pictures
    // count as video streams in FFmpeg and are passed over. A stream that cannot be set up fails
    // the whole save rather than being left out.
    for (const AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
        for (unsigned i = 0; i < input->nb_streams && tracks.size() < 2; ++i) {
            const AVStream& stream = *input->streams[i];
            if (stream.codecpar->codec_type != type ||
                (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) {
                continue;
            }
            Track track;
            track.input = static_cast<int>(i);
            const bool ready = type == AVMEDIA_TYPE_VIDEO ? AddVideo(*output, stream, track)
                                                          : AddSound(*output, stream, track);
            if (!ready) {
                return false;
            }
            track.out = avformat_new_stream(output.get(), nullptr);
            if (track.out == nullptr ||
                avcodec_parameters_from_context(track.out->codecpar, track.encoder.get()) < 0) {
                return false;
            }
            track.out->time_base = track.encoder->time_base;
            tracks.push_back(std::move(track));
            break;
        }
    }
    // The target is created or truncated only here, once the tracks are ready, so earlier failures
    // leave an existing file as it was.
    if (tracks.empty() || avio_open(&output->pb, target.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(output.get(), nullptr) < 0) {
        return false;
    }
    HXAvPacketPtr packet(av_packet_alloc());
    HXAvPacketPtr encoded(av_packet_alloc());
    HXAvFramePtr decoded(av_frame_alloc());
    if (!packet || !encoded || !decoded) {
        return false;
    }
    progress.SetRange(0, 100);
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        auto track = std::find_if(tracks.begin(), tracks.end(),
                                  [&](const Track& t) { return t.input == packet->stream_index; });
        bool ok = true;
        if (track != tracks.end()) {
            const int percent = Percent(*input, *input->streams[track->input], *packet);
            // A false answer from SetPos or a cancel skips the decoding, but the packet is still
            // released below before the save stops.
            ok = progress.SetPos(percent) && !progress.IsCancelled() &&
                 Decode(*output, *track, packet.get(), *decoded, *encoded);
        }
        av_packet_unref(packet.get());
        if (!ok) {
            return false;
        }
    }
    // Order matters: the null packet first brings out frames the decoder held back, for instance
    // for reordering, and these still go through the encoder; only then is the encoder itself
    // flushed.
    for (Track& track : tracks) {
        if (!Decode(*output, track, nullptr, *decoded, *encoded) ||
            !Encode(*output, track, nullptr, *encoded)) {
            return false;
        }
    }
    // The trailer needs the open file. Closing here rather than in OutputFree lets a failing close
    // be reported, and the nulled pb tells the deleter that nothing is left to close.
    if (av_write_trailer(output.get()) < 0 || avio_closep(&output->pb) < 0) {
        return false;
    }
    return progress.SetPos(100);
}
