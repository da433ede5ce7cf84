// Movies written by each export filter are read back by FFmpeg without errors, with the
// right frame count, rate and sound length; the lossless ones read back bit-exact.
#include <array>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <ostream>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "movie_plugin_host.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace hxmovie_test;

namespace {

// Runs the plug-in's export filters as a host would and judges the files they leave. ExportMovie
// copies an open source movie through one filter; ProbeFile then counts what FFmpeg's own
// libraries decode, and the Expect helpers read the file back through the plug-in's import.
// Lossless copies are compared with their source, lossy ones with themselves in another reading
// order. Later tests cover writing into an open descriptor, threading, frames that end at
// unreadable memory, and failures. Enum values are the filter positions passed to the plug-in, and
// one test also uses them as array indexes.
enum ExportIndex { kAvi = 0, kMp4 = 1, kMkv = 2, kGif = 3 };

// Cast to MRPFILTEROPTIONS* for the AVI filter, so the three words must keep this order and width,
// with size filled in before the block is handed over.
struct AviOptions {
    uint32_t size;
    uint32_t codec;
    uint32_t quality;
};

// The defaults describe a file that could not be opened: opened stays false and the counts stay at
// zero, so check it before trusting the rest.
struct Probe {
    bool opened = false;
    int decodeErrors = 0;
    int videoFrames = 0;
    double frameRate = 0;
    // Counted per channel, as libav's nb_samples is, so a stereo movie compares directly with
    // samplesPerFrame times the frame count.
    int64_t soundSamples = 0;
};

// What an independent reader sees: libavformat and libavcodec straight, every packet decoded.
Probe ProbeFile(const std::string& path) {
    Probe probe;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        return probe;
    }
    if (avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        return probe;
    }
    probe.opened = true;
    // One decoder for each stream, at the stream's own index, so that a packet's stream_index
    // finds its decoder directly.
    std::vector<AVCodecContext*> decoders(input->nb_streams, nullptr);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodec* codec = avcodec_find_decoder(input->streams[i]->codecpar->codec_id);
        decoders[i] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoders[i], input->streams[i]->codecpar);
        if (avcodec_open2(decoders[i], codec, nullptr) < 0) {
            // A decoder that won't open counts as a decode error, which is enough to fail the
            // round trip.
            ++probe.decodeErrors;
        }
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            probe.frameRate = av_q2d(input->streams[i]->avg_frame_rate);
        }
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes out all the frames a decoder has ready. One packet may yield none or several, and a
    // decoder whose output is left waiting can refuse the next packet, so this runs after every
    // send.
    auto drain = [&](AVCodecContext* decoder) {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                ++probe.videoFrames;
            } else {
                probe.soundSamples += frame->nb_samples;
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        AVCodecContext* decoder = decoders[static_cast<size_t>(packet->stream_index)];
        if (avcodec_send_packet(decoder, packet) < 0) {
            ++probe.decodeErrors;
        }
        drain(decoder);
        av_packet_unref(packet);
    }
    for (AVCodecContext* decoder : decoders) {
        // A null packet tells the decoder that the stream has ended. Frames held back for
        // reordering come out only then; without this the counts would fall short for codecs with
        // delay.
        avcodec_send_packet(decoder, nullptr);
        drain(decoder);
        // Clears only the loop's copy of the pointer. The vector still holds the old addresses, so
        // decoders must not be used after this loop.
        avcodec_free_context(&decoder);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&input);
    return probe;
}

// The host's save: preferred formats, open (into the host's open file `fd` when given), one
// write per frame, close.
bool ExportMovie(MoviePlugin& plugin, int32_t filter, MRPFILTEROPTIONS* options, HostMovie& source,
                 const std::string& path, int fd = -1) {
    // A copy, because GetPreferredExportFormat rewrites the descriptions in place and the source
    // must keep its own for later exports.
    std::vector<HostStreamInfo> wanted = source.streams;
    // An entry stays null when the movie has no such stream. The source may have two streams at
    // most.
    MRPSTREAMINFO* descriptions[2] = {nullptr, nullptr};
    for (size_t i = 0; i < wanted.size(); ++i) {
        descriptions[i] = wanted[i].Get();
    }
    // Comes before the open, which has to be given the formats the filter settled on.
    if (!MRP_BOOL16_OK(plugin.GetPreferredExportFormat(descriptions, filter))) {
        return false;
    }
    MRPMOVIEINFO movie = source.movie;
    const MRPHANDLE handle =
        fd >= 0 ? plugin.OpenExportFile(fd, path.c_str(), &movie, descriptions, options, filter)
                : plugin.OpenExport(path.c_str(), &movie, descriptions, options, filter);
    if (handle == MRP_INVALID_HANDLE) {
        return false;
    }
    bool ok = true;
    // Frames go in as the source reads them, with no conversion to the preferred format, so the
    // source has to suit the filter: the GIF cases use a pal8 movie.
    for (int32_t frame = 0; frame < source.movie.frames && ok; ++frame) {
        ok = source.Read(frame);
        std::vector<MRPSTREAMDATA*> records;
        for (HostBuffer& buffer : source.buffers) {
            records.push_back(&buffer.record);
        }
        ok = ok && MRP_BOOL16_OK(plugin.WriteData(handle, records.data(), frame, filter));
    }
    // The close stands on the left of && so that it runs even after a failed write. The other way
    // round, a failure would leave the handle open.
    return MRP_BOOL16_OK(plugin.CloseExport(handle, filter)) && ok;
}

// Reads both movies frame by frame through the plug-in and compares pictures and sound.
void ExpectSameMovie(MoviePlugin& plugin, HostMovie& original, const std::string& copyPath) {
    HostMovie copy(plugin, copyPath);
    ASSERT_TRUE(copy.IsOpen());
    // Must stop the comparison when the counts differ, since the loop reads both movies by the
    // original's frame numbers.
    ASSERT_EQ(copy.movie.frames, original.movie.frames);
    EXPECT_EQ(copy.movie.frameDuration, original.movie.frameDuration);
    ASSERT_EQ(copy.movie.streams, original.movie.streams);
    for (int32_t frame = 0; frame < original.movie.frames; ++frame) {
        ASSERT_TRUE(original.Read(frame));
        ASSERT_TRUE(copy.Read(frame));
        EXPECT_EQ(copy.TopDownBgr(), original.TopDownBgr()) << "frame " << frame;
        if (original.SoundStream() >= 0) {
            EXPECT_EQ(copy.SoundAsS16(), original.SoundAsS16()) << "frame " << frame;
        }
    }
}

// Lossy files have no reference but themselves: any order of reads gives the same frames
// and the same sound as reading in order (key-frame seeks, reordered pictures, sound decoder
// state rebuilt after a seek).
void ExpectShuffledEqualsInOrder(HostMovie& movie) {
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::vector<uint8_t>> sounds;
    for (int32_t frame = 0; frame < movie.movie.frames; ++frame) {
        ASSERT_TRUE(movie.Read(frame));
        pictures.push_back(movie.TopDownBgr());
        // Silent movies get an empty entry, which keeps sounds and pictures under the same frame
        // index.
        sounds.push_back(movie.SoundStream() >= 0 ? movie.SoundAsS16() : std::vector<uint8_t>());
    }
    std::vector<int32_t> order;
    // Backwards in steps of three, then forwards from frame 1 in steps of four. For 10 frames that
    // gives 9, 6, 3, 0, 1, 5, 9, so reads jump both ways and some frames come up twice.
    for (int32_t frame = movie.movie.frames - 1; frame >= 0; frame -= 3) {
        order.push_back(frame);
    }
    for (int32_t frame = 1; frame < movie.movie.frames; frame += 4) {
        order.push_back(frame);
    }
    for (int32_t frame : order) {
        ASSERT_TRUE(movie.Read(frame));
        EXPECT_EQ(movie.TopDownBgr(), pictures[static_cast<size_t>(frame)]) << "frame " << frame;
        if (movie.SoundStream() >= 0) {
            EXPECT_EQ(movie.SoundAsS16(), sounds[static_cast<size_t>(frame)]) << "frame " << frame;
        }
    }
}

// The label becomes part of the test's name and of the output file's name, so it must be unique
// and hold only letters, digits and underscores. The extension is both what the filter is expected
// to report and what the file is given.
struct RoundTripCase {
    const char* label;
    int32_t filter;
    int32_t aviCodec; // -1: the filter's defaults
    bool lossless;
    const char* source;
    const char* extension;
};

// lossless decides how the result is judged, so it must be true only where the codec and the
// source's format together keep every pixel and sample.
const RoundTripCase kCases[] = {
    {"avi_default", kAvi, -1, true, "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo", "avi"},
    {"avi_uncompressed", kAvi, 0, true, "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo", "avi"},
    {"avi_mjpeg", kAvi, 2, false, "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo", "avi"},
    {"avi_mpeg4", kAvi, 3, false, "ff_mjpeg_640x480_15fps_pcm-u8-mono", "avi"},
    {"avi_h264", kAvi, 4, false, "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo", "avi"},
    {"mp4", kMp4, -1, false, "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo", "mp4"},
    {"mkv", kMkv, -1, true, "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo", "mkv"},
    {"mkv_8bit_sound", kMkv, -1, true, "ff_mjpeg_640x480_15fps_pcm-u8-mono", "mkv"},
    {"gif", kGif, -1, true, "ff_rawvideo-pal8_160x120_10fps", "gif"},
};

// Stable test names: the parameter by its name, not its bytes.
void PrintTo(const RoundTripCase& test, std::ostream* out) {
    *out << test.label;
}

// Empty: it only carries the parameter to the test body.
class ExportRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ExportRoundTrip, FfmpegReadsItBackWithTheRightCountsAndLosslessIsExact) {
    const RoundTripCase& test = GetParam();
    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr);
    HostMovie source(plugin, CorpusMovie(std::string(test.source) + ".avi"));
    ASSERT_TRUE(source.IsOpen());
    MRPEXPORTINFO info{};
    info.size = sizeof(info);
    ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetExportInformation(&info, test.filter)));
    EXPECT_STREQ(info.extension, test.extension);
    // Room for any of the library's blocks: size, codec, then settings of the codec.
    std::array<uint32_t, 4> options{};
    MRPFILTEROPTIONS* block = nullptr;
    // GIF reports no options, so its block stays null.
    if (info.optionsSize != 0) {
        ASSERT_LE(info.optionsSize, sizeof(options));
        // The size goes in before the defaults are asked for, because the plug-in reads it to
        // recognise the block.
        options[0] = info.optionsSize;
        ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetDefaultExportOptions(
            reinterpret_cast<MRPFILTEROPTIONS*>(options.data()), test.filter)));
        if (test.aviCodec >= 0) {
            // Word 1 is taken to be the codec, which holds for the AVI block; a size other than 12
            // bytes would mean the layout has changed.
            ASSERT_EQ(info.optionsSize, sizeof(AviOptions));
            options[1] = static_cast<uint32_t>(test.aviCodec);
        }
        block = reinterpret_cast<MRPFILTEROPTIONS*>(options.data());
    }
    const std::string path = TempPath(std::string(test.label) + "." + test.extension);
    ASSERT_TRUE(ExportMovie(plugin, test.filter, block, source, path));

    const Probe probe = ProbeFile(path);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.decodeErrors, 0);
    EXPECT_EQ(probe.videoFrames, source.movie.frames);
    // frameDuration is in microseconds: 100000 gives 10 frames a second.
    const double rate = 1e6 / source.movie.frameDuration;
    // GIF keeps its delays in whole hundredths of a second, so its rate gets a wider margin.
    EXPECT_NEAR(probe.frameRate, rate, test.filter == kGif ? 0.5 : 0.01);
    if (source.SoundStream() >= 0 && test.filter != kGif) {
        const MRPSOUNDSTREAMINFO& sound = source.SoundInfo();
        // Widened before multiplying, so that a long movie can't overflow 32 bits.
        const int64_t expected = int64_t{sound.samplesPerFrame} * source.movie.frames;
        // AAC codes whole frames of 1024 samples; the container trims the priming.
        EXPECT_NEAR(static_cast<double>(probe.soundSamples), static_cast<double>(expected),
                    test.filter == kMp4 ? 1024.0 : 0.0);
    }
    if (test.lossless) {
        ExpectSameMovie(plugin, source, path);
    } else {
        // The import must give the copy the source's frame count and duration even though its
        // pixels differ; after that the copy serves as its own reference.
        HostMovie copy(plugin, path);
        ASSERT_TRUE(copy.IsOpen());
        EXPECT_EQ(copy.movie.frames, source.movie.frames);
        EXPECT_EQ(copy.movie.frameDuration, source.movie.frameDuration);
        ExpectShuffledEqualsInOrder(copy);
    }
    std::remove(path.c_str());
}

// The label replaces the numeric suffix, giving names such as
// Filters/ExportRoundTrip.<test>/avi_mjpeg.
INSTANTIATE_TEST_SUITE_P(Filters, ExportRoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ExportFormat, GifAsksForEightBitsAndTheOthersForTwentyFour) {
    MoviePlugin plugin;
    HostMovie source(plugin, CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"));
    ASSERT_TRUE(source.IsOpen());
    for (int32_t filter : {kAvi, kMp4, kMkv, kGif}) {
        // Copied afresh for each filter, since the call changes the descriptions and one filter's
        // answer must not become the next one's question.
        std::vector<HostStreamInfo> wanted = source.streams;
        MRPSTREAMINFO* descriptions[2] = {wanted[0].Get(), wanted[1].Get()};
        ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetPreferredExportFormat(descriptions, filter)));
        const auto* video = reinterpret_cast<const MRPVIDEOSTREAMINFO*>(descriptions[0]);
        EXPECT_EQ(video->header.biBitCount, filter == kGif ? 8 : 24) << filter;
        // Only the depth may change; the picture keeps its size.
        EXPECT_EQ(video->header.biWidth, 160);
    }
}

// Given the host's open file, the writer never goes back to the name: a link put in the file's
// place meanwhile leads nowhere, and the movie is in the file the host made.
TEST(ExportIntoOpenFile, WritesThroughTheDescriptorNotTheName) {
    MoviePlugin plugin;
    ASSERT_NE(plugin.OpenExportFile, nullptr);
    HostMovie source(plugin, CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"));
    ASSERT_TRUE(source.IsOpen());
    const std::string made = TempPath("made.avi");
    const std::string moved = TempPath("moved.avi");
    const std::string victim = TempPath("victim.avi");
    const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // The descriptor follows the file and not the name, so fd now writes to what is called moved.
    ASSERT_EQ(std::rename(made.c_str(), moved.c_str()), 0);
    {
        std::FILE* other = std::fopen(victim.c_str(), "wb");
        ASSERT_NE(other, nullptr);
        std::fputs("untouched", other);
        std::fclose(other);
    }
    // Anyone opening the name made from here on lands in victim.
    ASSERT_EQ(::symlink(victim.c_str(), made.c_str()), 0);
    AviOptions options{sizeof(AviOptions), 0, 75};
    EXPECT_TRUE(
        ExportMovie(plugin, kAvi, reinterpret_cast<MRPFILTEROPTIONS*>(&options), source, made, fd));
    ::close(fd);
    struct stat info {};
    ASSERT_EQ(::stat(victim.c_str(), &info), 0);
    // The nine bytes of "untouched". An open by name would have gone through the link and changed
    // the size.
    EXPECT_EQ(info.st_size, 9);
    ExpectSameMovie(plugin, source, moved);
    // A descriptor that cannot be written is refused at once.
    const int readOnly = ::open(moved.c_str(), O_RDONLY | O_CLOEXEC);
    // Comes after the comparison, because moved is now the target of this export.
    EXPECT_FALSE(ExportMovie(plugin, kAvi, reinterpret_cast<MRPFILTEROPTIONS*>(&options), source,
                             moved, readOnly));
    ::close(readOnly);
    for (const std::string& path : {made, moved, victim}) {
        std::remove(path.c_str());
    }
}

TEST(ExportFailure, AnUnwritablePathFailsTheOpen) {
    MoviePlugin plugin;
    HostMovie source(plugin, CorpusMovie("ff_huffyuv_160x120_10fps.avi"));
    ASSERT_TRUE(source.IsOpen());
    AviOptions options{sizeof(AviOptions), 1, 75};
    MRPMOVIEINFO movie = source.movie;
    // The null second entry says that the movie has no sound.
    MRPSTREAMINFO* descriptions[2] = {source.streams[0].Get(), nullptr};
    EXPECT_EQ(plugin.OpenExport("/nonexistent-dir/x.avi", &movie, descriptions,
                                reinterpret_cast<MRPFILTEROPTIONS*>(&options), kAvi),
              MRP_INVALID_HANDLE);
}

// Files as bytes, for comparing two writes of the same frames.
std::string FileBytes(const std::string& path) {
    // A file that can't be opened reads as an empty string, so callers must rule that out before
    // comparing two results.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One writer of a test: the filter and AVI codec (-1: the filter's defaults) and the corpus
// movie written.
struct WriterCase {
    const char* label;
    // Also picks the file extension, so it must be one of the ExportIndex positions.
    int32_t filter;
    int32_t aviCodec;
    const char* source;
};

TEST(ExportThreads, EncodingOnItsOwnThreadWritesTheBytesOfEncodingInline) {
    // One thread asked for (HXMOVIE_THREADS=1) encodes on the caller's thread; otherwise the
    // encoders run on their own. Encoders whose output does not depend on their threads.
    const WriterCase cases[] = {
        {"lossless", kAvi, -1, "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo"},
        {"uncompressed", kAvi, 0, "ff_mjpeg_640x480_15fps_pcm-u8-mono"},
        {"gif", kGif, -1, "ff_rawvideo-pal8_160x120_10fps"},
    };
    const char* saved = std::getenv("HXMOVIE_THREADS");
    // Copied because setenv and unsetenv may invalidate the text that getenv returned. Afterwards
    // saved is only compared with null.
    const std::string previous = saved != nullptr ? saved : "";
    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr);
    for (const WriterCase& test : cases) {
        HostMovie source(plugin, CorpusMovie(std::string(test.source) + ".avi"));
        ASSERT_TRUE(source.IsOpen()) << test.label;
        // Codec -1 becomes 1, the lossless codec, because this test fills the block itself and
        // does not ask for the defaults.
        AviOptions options{sizeof(AviOptions),
                           static_cast<uint32_t>(test.aviCodec < 0 ? 1 : test.aviCodec), 75};
        auto* block = test.filter == kAvi ? reinterpret_cast<MRPFILTEROPTIONS*>(&options) : nullptr;
        std::vector<std::string> files;
        // The inline run comes first, so files[0] is the reference and files[1] the threaded
        // result.
        for (const bool inline_ : {true, false}) {
            if (inline_) {
                setenv("HXMOVIE_THREADS", "1", 1);
            } else {
                unsetenv("HXMOVIE_THREADS");
            }
            const std::string path = TempPath(std::string("threads_") + test.label +
                                              (inline_ ? "_inline." : "_queued.") +
                                              (test.filter == kGif ? "gif" : "avi"));
            ASSERT_TRUE(ExportMovie(plugin, test.filter, block, source, path)) << test.label;
            files.push_back(FileBytes(path));
            std::remove(path.c_str());
        }
        // Two unreadable files would both be empty and compare equal, so this has to be checked
        // too.
        EXPECT_FALSE(files[0].empty()) << test.label;
        EXPECT_TRUE(files[0] == files[1]) << test.label;
    }
    // The pointer tells an unset variable from one set to nothing; previous is empty in both
    // cases.
    if (saved != nullptr) {
        setenv("HXMOVIE_THREADS", previous.c_str(), 1);
    } else {
        unsetenv("HXMOVIE_THREADS");
    }
}

// A host's frame whose memory ends where a page that cannot be read begins.
class FrameAtAPageEnd {
public:
    explicit FrameAtAPageEnd(size_t bytes) {
        const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Rounds the frame up to whole pages and adds one more as the barrier. With 4096-byte
        // pages, 5000 bytes take 8192 plus 4096, so 12288.
        m_size = (bytes + page - 1) / page * page + page;
        void* mapped =
            mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Leaves the block null, which the test checks before copying into it.
        if (mapped == MAP_FAILED) {
            return;
        }
        m_mapping = static_cast<uint8_t*>(mapped);
        // Touching this last page in any way now stops the process, so even a one-byte overrun is
        // noticed.
        mprotect(m_mapping + m_size - page, page, PROT_NONE);
        // Placed so that the frame's last byte is the last readable one. In the 5000-byte example
        // the block starts at 3192 and ends at 8192, where the barrier begins. The start is
        // therefore aligned only as far as the length allows.
        m_block = m_mapping + m_size - page - bytes;
    }
    ~FrameAtAPageEnd() {
        if (m_mapping != nullptr) {
            // Unmaps from the start of the mapping, barrier included; m_block points inside it and
            // can't be used for this.
            munmap(m_mapping, m_size);
        }
    }
    // A copy would unmap the same memory a second time.
    FrameAtAPageEnd(const FrameAtAPageEnd&) = delete;
    FrameAtAPageEnd& operator=(const FrameAtAPageEnd&) = delete;
    uint8_t* Block() const { return m_block; }

private:
    uint8_t* m_mapping = nullptr;
    uint8_t* m_block = nullptr;
    size_t m_size = 0;
};

TEST(ExportFrameMemory, NothingPastTheEndOfTheHostsFrameIsRead) {
    // Every picture conversion of the writers (YUV for H.264 and MJPEG, RGB layouts for
    // HuffYUV, the 8-bit path of GIF) reads frames whose last row ends at an unreadable page.
    const WriterCase cases[] = {
        {"huffyuv", kAvi, 1, "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo"},
        {"uncompressed", kAvi, 0, "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo"},
        {"mjpeg", kAvi, 2, "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo"},
        {"mp4", kMp4, -1, "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo"},
        {"mkv", kMkv, -1, "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo"},
        {"gif", kGif, -1, "ff_rawvideo-pal8_160x120_10fps"},
    };
    // Indexed by the filter's number, so the order must follow ExportIndex.
    const char* const extensions[] = {"avi", "mp4", "mkv", "gif"};
    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr);
    for (const WriterCase& test : cases) {
        HostMovie source(plugin, CorpusMovie(std::string(test.source) + ".avi"));
        ASSERT_TRUE(source.IsOpen()) << test.label;
        std::vector<HostStreamInfo> wanted = source.streams;
        MRPSTREAMINFO* descriptions[2] = {nullptr, nullptr};
        for (size_t i = 0; i < wanted.size(); ++i) {
            descriptions[i] = wanted[i].Get();
        }
        ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetPreferredExportFormat(descriptions, test.filter)));
        // For -1 this only keeps the conversion in range; the block is then passed as null and the
        // value goes unused.
        AviOptions options{sizeof(AviOptions), static_cast<uint32_t>(std::max(test.aviCodec, 0)),
                           75};
        auto* block = test.aviCodec >= 0 ? reinterpret_cast<MRPFILTEROPTIONS*>(&options) : nullptr;
        const std::string path =
            TempPath(std::string("page_end_") + test.label + "." + extensions[test.filter]);
        MRPMOVIEINFO movie = source.movie;
        const MRPHANDLE handle =
            plugin.OpenExport(path.c_str(), &movie, descriptions, block, test.filter);
        ASSERT_NE(handle, MRP_INVALID_HANDLE) << test.label;
        const int video = source.VideoStream();
        bool written = true;
        for (int32_t frame = 0; frame < 3 && written; ++frame) {
            ASSERT_TRUE(source.Read(frame)) << test.label;
            // The records are copied, not pointed to, so that the picture can be sent elsewhere
            // without changing the source's own buffers.
            std::vector<MRPSTREAMDATA> records;
            for (HostBuffer& buffer : source.buffers) {
                records.push_back(buffer.record);
            }
            MRPSTREAMDATA& picture = records[static_cast<size_t>(video)];
            // data is the offset of the pixels from the header, so the sum covers header and
            // pixels together. For 24-bit 160x120 the pixels alone are 57600 bytes.
            const size_t bytes = picture.data + picture.length;
            // Unmapped at the end of each turn, so the writer must have finished with the frame,
            // or copied it, by the time WriteData returns.
            FrameAtAPageEnd moved(bytes);
            ASSERT_NE(moved.Block(), nullptr);
            std::memcpy(moved.Block(), picture.header, bytes);
            picture.header = moved.Block();
            // Gathered only once records is complete, because a growing vector would move its
            // elements and leave the pointers behind.
            std::vector<MRPSTREAMDATA*> pointers;
            for (MRPSTREAMDATA& record : records) {
                pointers.push_back(&record);
            }
            written = MRP_BOOL16_OK(plugin.WriteData(handle, pointers.data(), frame, test.filter));
        }
        // The close is evaluated first, so the handle is released even when a write failed.
        EXPECT_TRUE(MRP_BOOL16_OK(plugin.CloseExport(handle, test.filter)) && written)
            << test.label;
        std::remove(path.c_str());
    }
}

TEST(ExportFailure, AFullDiskFailsTheWriteOrTheClose) {
    // Writes to this device fail as on a disk with no room left. Systems without it skip the test.
    FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) {
        GTEST_SKIP() << "no /dev/full";
    }
    std::fclose(full);
    MoviePlugin plugin;
    HostMovie source(plugin, CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"));
    ASSERT_TRUE(source.IsOpen());
    AviOptions options{sizeof(AviOptions), 0, 75};
    // /dev/full takes the header into its buffer and fails on the first real write.
    EXPECT_FALSE(ExportMovie(plugin, kAvi, reinterpret_cast<MRPFILTEROPTIONS*>(&options), source,
                             "/dev/full"));
}

TEST(ExportFailure, BadOptionsAndMismatchedFramesAreRefused) {
    MoviePlugin plugin;
    HostMovie source(plugin, CorpusMovie("ff_huffyuv_160x120_10fps.avi"));
    ASSERT_TRUE(source.IsOpen());
    MRPMOVIEINFO movie = source.movie;
    MRPSTREAMINFO* descriptions[2] = {source.streams[0].Get(), nullptr};
    AviOptions bad{sizeof(AviOptions), 99, 75};
    // An unknown codec has to be refused at the open, before there is a handle to close.
    EXPECT_EQ(plugin.OpenExport(TempPath("bad.avi").c_str(), &movie, descriptions,
                                reinterpret_cast<MRPFILTEROPTIONS*>(&bad), kAvi),
              MRP_INVALID_HANDLE);
    AviOptions good{sizeof(AviOptions), 1, 75};
    const std::string path = TempPath("mismatch.avi");
    const MRPHANDLE handle = plugin.OpenExport(path.c_str(), &movie, descriptions,
                                               reinterpret_cast<MRPFILTEROPTIONS*>(&good), kAvi);
    ASSERT_NE(handle, MRP_INVALID_HANDLE);
    ASSERT_TRUE(source.Read(0));
    HostBuffer& frame = source.buffers[0];
    MRPSTREAMDATA* records[1] = {&frame.record};
    auto* header = reinterpret_cast<MRPBITMAPINFOHEADER*>(frame.block.data());
    header->biWidth = 8000; // a frame that does not fit the description
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.WriteData(handle, records, 0, kAvi)));
    // Put back so that the short length is the only thing wrong with the next write.
    header->biWidth = 160;
    frame.record.length = 10; // too short for the picture
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.WriteData(handle, records, 1, kAvi)));
    // No frame was accepted, so the close has to report failure as well, yet it still ends the
    // handle.
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.CloseExport(handle, kAvi)));
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.CloseExport(handle, kAvi))); // already closed
    std::remove(path.c_str());
}

} // namespace
