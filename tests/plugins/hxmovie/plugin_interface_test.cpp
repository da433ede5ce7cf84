// The records the plug-in fills and refuses, and how it treats hostile files and host
// buffers that do not fit the stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "movie_plugin_host.h"

using namespace hxmovie_test;

namespace {

// The frames are uncompressed, so each one decodes without its neighbours, and a row of 160 x 3 =
// 480 bytes is already a multiple of four.
const char* const kBgrMovie = "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi";

TEST(PluginInfo, DeclaresTheFiltersInOrderAndRefusesWrongSizes) {
    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr) << PluginPath();
    MRPPLUGININFO info{};
    // The record is zeroed, so its size word is 0 and the call must refuse it; the same record
    // passes once the size is set.
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.GetPluginInfo(&info)));
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.GetPluginInfo(nullptr)));
    info.size = sizeof(info);
    ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetPluginInfo(&info)));
    EXPECT_EQ(info.version, 100);
    ASSERT_EQ(info.importFilters, 28);
    ASSERT_EQ(info.exportFilters, 11);
    EXPECT_EQ(info.editFilters, 0);

    // The first seven keep their numbers; the rest follow.
    const char* imports[] = {"avi", "mp4", "mov", "mkv", "mpg", "gif", "mp3", "ts",  "mts", "m2t",
                             "web", "ogv", "flv", "wmv", "3gp", "m4v", "mxf", "y4m", "vob", "fla",
                             "ogg", "opu", "m4a", "aac", "wma", "aif", "ac3", "mka"};
    for (int32_t i = 0; i < info.importFilters; ++i) {
        MRPIMPORTINFO record{};
        record.size = sizeof(record);
        ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetImportInformation(&record, i)));
        EXPECT_STREQ(record.extension, imports[i]);
        EXPECT_LE(std::strlen(record.extension), 3u);
        EXPECT_GT(std::strlen(record.name), 0u);
        EXPECT_EQ(record.optionsSize, 0u);
    }
    EXPECT_STREQ(
        [&] {
            // The record is static so that the name returned from the lambda can still be read
            // once the lambda has ended.
            static MRPIMPORTINFO record{};
            record.size = sizeof(record);
            plugin.GetImportInformation(&record, 0);
            return record.name;
        }(),
        "AVI Movie");
    // Tests and callers address filters by position, so reordering this list in the plug-in would
    // change what each number means.
    const char* exports[] = {"avi", "mp4", "mkv", "gif", "web", "mov",
                             "fla", "mp3", "opu", "ogg", "m4a"};
    for (int32_t i = 0; i < info.exportFilters; ++i) {
        MRPEXPORTINFO record{};
        record.size = sizeof(record);
        ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetExportInformation(&record, i)));
        EXPECT_STREQ(record.extension, exports[i]);
    }
    MRPIMPORTINFO record{};
    record.size = sizeof(record);
    // With 28 import and 11 export filters the last valid indexes are 27 and 10, so these are the
    // first ones outside the range at either end.
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.GetImportInformation(&record, 28)));
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.GetImportInformation(&record, -1)));
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.GetExportInformation(&record, 11)));
    // Index 0 was accepted in the loop above, so the size word alone causes this refusal.
    record.size = 271;
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.GetImportInformation(&record, 0)));
}

TEST(Import, StreamRecordsDescribeTheMovie) {
    MoviePlugin plugin;
    HostMovie movie(plugin, CorpusMovie(kBgrMovie));
    ASSERT_TRUE(movie.IsOpen());
    EXPECT_EQ(movie.movie.frames, 20);
    // Durations are in microseconds: 100000 is ten frames a second, and 20 frames last two
    // seconds.
    EXPECT_EQ(movie.movie.frameDuration, 100000u);
    ASSERT_EQ(movie.movie.streams, 2);
    const MRPVIDEOSTREAMINFO& video = movie.VideoInfo();
    EXPECT_EQ(movie.VideoStream(), 0);
    EXPECT_EQ(video.independentFrames, 1u);
    // The size word leaves out the first 8 bytes of the record, so 8 is added to get the whole
    // length.
    EXPECT_EQ(video.size + 8u, 52u);
    EXPECT_EQ(video.header.biWidth, 160);
    EXPECT_EQ(video.header.biHeight, 120);
    EXPECT_EQ(video.header.biBitCount, 24);
    EXPECT_EQ(video.header.biSizeImage, 160u * 3u * 120u);
    const MRPSOUNDSTREAMINFO& sound = movie.SoundInfo();
    EXPECT_EQ(sound.size + 8u, 34u);
    // One video frame lasts a tenth of a second, which at 22050 samples a second is 2205 sample
    // frames, or 8820 bytes at 4 bytes each.
    EXPECT_EQ(sound.samplesPerFrame, 2205u);
    EXPECT_EQ(sound.format.wFormatTag, 1);
    EXPECT_EQ(sound.format.nChannels, 2);
    EXPECT_EQ(sound.format.nSamplesPerSec, 22050u);
    EXPECT_EQ(sound.format.wBitsPerSample, 16);
    EXPECT_EQ(sound.format.nBlockAlign, 4);
    // Each frame is independent here, so frame 13 is its own nearest key frame. Frame 20 is one
    // past the end and gives -1.
    EXPECT_EQ(plugin.GetNearestKeyFrame(movie.handle, 0, 13, 0), 13);
    EXPECT_EQ(plugin.GetNearestKeyFrame(movie.handle, 0, 20, 0), -1);
    EXPECT_FALSE(movie.Read(20));
    EXPECT_FALSE(movie.Read(-1));

    HostMovie palettized(plugin, CorpusMovie("ff_rawvideo-pal8_160x120_10fps.avi"));
    ASSERT_TRUE(palettized.IsOpen());
    EXPECT_EQ(palettized.VideoInfo().header.biBitCount, 8);
    // The 8-bit record is the 52 bytes of the 24-bit one plus a table of 256 four-byte colours: 52
    // + 1024 = 1076.
    EXPECT_EQ(palettized.VideoInfo().size + 8u, 1076u);
    // The pixels follow the 40-byte header and the 1024-byte table.
    EXPECT_EQ(palettized.buffers[0].record.data, 1064u);
}

// Works on a bare handle instead of a HostMovie, because the test has to choose the size word
// itself and close the handle twice.
TEST(Import, TooSmallDescriptionRoomIsRefused) {
    MoviePlugin plugin;
    const MRPHANDLE handle =
        plugin.OpenImport(CorpusMovie("ff_rawvideo-pal8_160x120_10fps.avi").c_str(), nullptr, 0);
    ASSERT_NE(handle, MRP_INVALID_HANDLE);
    std::vector<uint8_t> room(1080, 0);
    auto* info = reinterpret_cast<MRPSTREAMINFO*>(room.data());
    info->size = 1000; // the 8-bit description needs 1068 after offset 8
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.GetStreamInformation(handle, info, 0, 0)));
    // This is the whole 1080-byte room less the first 8 bytes, which covers the 1068 needed.
    info->size = 1072;
    EXPECT_TRUE(MRP_BOOL16_OK(plugin.GetStreamInformation(handle, info, 0, 0)));
    // The movie has a single stream, so index 1 is refused here and gets no positive size below.
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.GetStreamInformation(handle, info, 1, 0)));
    EXPECT_LE(plugin.GetStreamInfoSize(handle, 1, 0), 0);
    EXPECT_TRUE(MRP_BOOL16_OK(plugin.CloseImport(handle, 0)));
    // A handle that was already closed must be refused, not closed again.
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.CloseImport(handle, 0)));
}

// A refused read must leave the pixels alone. Each case spoils one property of a fitting buffer,
// so a refusal can be traced to that property.
TEST(Import, HostBuffersThatDoNotFitAreRefusedUntouched) {
    MoviePlugin plugin;
    HostMovie movie(plugin, CorpusMovie(kBgrMovie));
    ASSERT_TRUE(movie.IsOpen());
    HostBuffer& frame = movie.buffers[0];
    auto* header = reinterpret_cast<MRPBITMAPINFOHEADER*>(frame.block.data());
    MRPSTREAMDATA* records[2] = {&frame.record, nullptr};
    struct Damage {
        const char* what;
        // Plain function pointers suffice because the lambdas in the table capture nothing.
        void (*apply)(MRPSTREAMDATA&, MRPBITMAPINFOHEADER&);
    };
    const Damage damages[] = {
        {"short length", [](MRPSTREAMDATA& r, MRPBITMAPINFOHEADER&) { r.length -= 1; }},
        {"wrong offset", [](MRPSTREAMDATA& r, MRPBITMAPINFOHEADER&) { r.data = 1064; }},
        {"wider header", [](MRPSTREAMDATA&, MRPBITMAPINFOHEADER& h) { h.biWidth = 161; }},
        {"8-bit header", [](MRPSTREAMDATA&, MRPBITMAPINFOHEADER& h) { h.biBitCount = 8; }},
        {"no header", [](MRPSTREAMDATA& r, MRPBITMAPINFOHEADER&) { r.header = nullptr; }},
        {"sound kind", [](MRPSTREAMDATA& r, MRPBITMAPINFOHEADER&) { r.kind = MRP_STREAM_SOUND; }},
    };
    for (const Damage& damage : damages) {
        // Both the record and the header are saved and put back, so the damages do not add up. The
        // local header pointer still reaches the block in the case that nulls the one in the
        // record.
        const MRPSTREAMDATA saved = frame.record;
        const MRPBITMAPINFOHEADER savedHeader = *header;
        damage.apply(frame.record, *header);
        // The fill starts at byte 40 to spare the header, which is part of what is being tested. A
        // stray write into the colour or pixel area would break the pattern.
        std::fill(frame.block.begin() + 40, frame.block.end(), 0xAB);
        EXPECT_FALSE(MRP_BOOL16_OK(plugin.ReadData(movie.handle, records, 3, 0))) << damage.what;
        EXPECT_TRUE(std::all_of(frame.block.begin() + 40, frame.block.end(), [](uint8_t b) {
            return b == 0xAB;
        })) << damage.what;
        frame.record = saved;
        *header = savedHeader;
    }
    // Sound: the plug-in writes no more than the room given and reports what it wrote.
    HostBuffer& sound = movie.buffers[1];
    MRPSTREAMDATA* soundOnly[2] = {nullptr, &sound.record};
    std::fill(sound.block.begin(), sound.block.begin() + sound.capacity, 0xCD);
    sound.record.length = 102; // not a whole number of sample frames: 25 frames fit
    ASSERT_TRUE(MRP_BOOL16_OK(plugin.ReadData(movie.handle, soundOnly, 5, 0)));
    EXPECT_EQ(sound.record.length, 100u);
    // At 4 bytes per sample frame, 25 frames make 100 bytes. The two spare bytes of the stated
    // room and everything behind it must keep the pattern.
    EXPECT_TRUE(std::all_of(sound.block.begin() + 100, sound.block.begin() + sound.capacity,
                            [](uint8_t b) { return b == 0xCD; }));
    // For sound this field is an address, so zero means there is no destination, although the
    // length claims room for two sample frames.
    sound.record.data = 0;
    sound.record.length = 8;
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.ReadData(movie.handle, soundOnly, 5, 0)));
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.ReadData(movie.handle, nullptr, 5, 0)));
    // The video record was restored after the loop's last case, so the unknown handle is the only
    // thing wrong with this call.
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.ReadData(12345, records, 5, 0)));
}

// The frames of this movie depend on one another, so decoder state shared between handles would
// show as wrong pictures. One handle reads forwards while another reads backwards in alternation,
// and both are compared with a third that was read in order beforehand.
TEST(Import, TwoHandlesOnOneFileReadIndependently) {
    MoviePlugin plugin;
    const std::string path = CorpusMovie("ff_mpeg4_320x240_25fps_gop12-bframes_pcm-s16.avi");
    HostMovie first(plugin, path);
    HostMovie second(plugin, path);
    HostMovie reference(plugin, path);
    ASSERT_TRUE(first.IsOpen() && second.IsOpen() && reference.IsOpen());
    std::vector<std::vector<uint8_t>> frames;
    for (int32_t f = 0; f < reference.movie.frames; ++f) {
        ASSERT_TRUE(reference.Read(f, true, false));
        // TopDownBgr returns a copy, so the next read can reuse the movie's buffer.
        frames.push_back(reference.TopDownBgr());
    }
    for (int32_t f = 0; f < first.movie.frames; ++f) {
        const int32_t backwards = first.movie.frames - 1 - f;
        ASSERT_TRUE(first.Read(f, true, false));
        ASSERT_TRUE(second.Read(backwards, true, false));
        EXPECT_EQ(first.TopDownBgr(), frames[f]);
        EXPECT_EQ(second.TopDownBgr(), frames[backwards]);
    }
}

TEST(Import, SoundOnlyFilesUseTheWaveFrameDurationAndEndShort) {
    MoviePlugin plugin;
    const std::string wave =
        std::string(MIRASTEL_CORPUS_DIR) + "/sound/sox_pcm-u8_mono_11025_odd5513.wav";
    // No filter of the library is named for .wav: the first answers for it, the others not.
    EXPECT_TRUE(MRP_BOOL16_OK(plugin.CanOpenFile(wave.c_str(), 0)));
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.CanOpenFile(wave.c_str(), 6)));
    // CanOpenFile just turned this file down for filter 6, yet opening it with that filter works:
    // claiming a file goes by the extension, opening does not.
    HostMovie movie(plugin, wave, 6);
    ASSERT_TRUE(movie.IsOpen());
    EXPECT_EQ(movie.movie.frameDuration, 66666u);
    ASSERT_EQ(movie.movie.streams, 1);
    const MRPSOUNDSTREAMINFO& sound = movie.SoundInfo();
    // 66666 us stand for 15 frames a second: frame n starts at sample frame n x 11025 / 15.
    EXPECT_EQ(sound.samplesPerFrame, 735u);
    EXPECT_EQ(sound.format.wBitsPerSample, 8);
    EXPECT_EQ(movie.movie.frames, 8); // 5513 samples: 7 whole frames and a short one
    // Frame 7 starts at sample 7 x 735 = 5145, which leaves 368 of the 5513. Samples are one byte
    // here, so that is also the length in bytes.
    ASSERT_TRUE(movie.Read(7));
    EXPECT_EQ(movie.buffers[0].record.length, 5513u - 7u * 735u);
    // Going back after the short frame shows that a full one is delivered again, which relies on
    // Prepare restoring the room.
    ASSERT_TRUE(movie.Read(0));
    EXPECT_EQ(movie.buffers[0].record.length, 735u);
}

// Stream buffer iterators skip no whitespace, so the bytes arrive unchanged. A file that cannot be
// opened gives an empty vector, which the caller asserts against.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Opening for output truncates, so a shorter version leaves no tail of the one before. The
    // stream closes on return, before the plug-in opens the file.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Opens a damaged file and reads every frame; any answer is fine except a crash, a hang or
// a write outside the buffers (which the sanitizer build catches).
void ReadDamaged(MoviePlugin& plugin, const std::string& path) {
    EXPECT_NO_FATAL_FAILURE({
        plugin.CanOpenFile(path.c_str(), 0);
        HostMovie movie(plugin, path);
        if (movie.IsOpen()) {
            // A damaged header can claim a huge number of frames, so at most 40 are read; a zero
            // or negative count skips the loop.
            for (int32_t f = 0; f < std::min(movie.movie.frames, 40); ++f) {
                movie.Read(f);
            }
            // Returning to the start makes the reader seek after whatever the earlier reads ran
            // into.
            movie.Read(0);
        }
    });
}

TEST(HostileFiles, TruncatedAndCorruptedMoviesFailCleanly) {
    MoviePlugin plugin;
    const char* sources[] = {"ff_mpeg4_320x240_25fps_gop12-bframes_pcm-s16.avi",
                             "ff_rawvideo-pal8_160x120_10fps.avi",
                             "gst_mjpeg_320x240_10fps_pcm-s16.avi"};
    // The fixed seed gives the same damage on each run, so a failure can be reproduced.
    std::mt19937 random(3);
    for (const char* name : sources) {
        const std::vector<uint8_t> original = ReadAll(CorpusMovie(name));
        ASSERT_FALSE(original.empty());
        const std::string path = TempPath("damaged.avi");
        // The cuts run from an empty file, through the bare 12-byte RIFF header and a partial
        // header area, to a file that lacks only its last 7 bytes.
        for (size_t cut :
             {size_t{0}, size_t{12}, size_t{200}, original.size() / 3, original.size() - 7}) {
            WriteAll(path, std::vector<uint8_t>(original.begin(),
                                                original.begin() + static_cast<ptrdiff_t>(cut)));
            ReadDamaged(plugin, path);
        }
        for (int round = 0; round < 3; ++round) {
            // Each round starts from the undamaged bytes, so damage does not build up from round
            // to round.
            std::vector<uint8_t> damaged = original;
            for (int i = 0; i < 40; ++i) {
                damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
            }
            // Header fields too: sizes and counts the reader must not trust.
            for (size_t at = 32; at < 220 && at + 4 <= damaged.size(); at += 24) {
                damaged[at + random() % 4] = 0xFF;
            }
            WriteAll(path, damaged);
            ReadDamaged(plugin, path);
        }
        std::remove(path.c_str());
    }
}

TEST(HostileFiles, NonMoviesAreNotClaimed) {
    MoviePlugin plugin;
    const std::string text = TempPath("notes.avi");
    // The name ends in .avi but the content is plain text, so the extension alone must not be
    // enough for a claim.
    WriteAll(text, std::vector<uint8_t>(300, 'x'));
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.CanOpenFile(text.c_str(), 0)));
    EXPECT_EQ(plugin.OpenImport(text.c_str(), nullptr, 0), MRP_INVALID_HANDLE);
    EXPECT_EQ(plugin.OpenImport("/nonexistent/file.avi", nullptr, 0), MRP_INVALID_HANDLE);
    EXPECT_EQ(plugin.OpenImport(nullptr, nullptr, 0), MRP_INVALID_HANDLE);
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.CanOpenFile(nullptr, 0)));
    std::remove(text.c_str());
    // Only the filter named for the file's extension answers for it.
    EXPECT_TRUE(MRP_BOOL16_OK(plugin.CanOpenFile(CorpusMovie(kBgrMovie).c_str(), 0)));
    // Import filter 3 is the one for mkv, so it turns down a valid AVI file.
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.CanOpenFile(CorpusMovie(kBgrMovie).c_str(), 3)));
}

} // namespace
