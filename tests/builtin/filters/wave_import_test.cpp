/*
 * Tests the wave import filter on a corpus of real files and on files built byte by byte. A clone
 * parses the headers of its path and is valid only if the sound can be cut into movie frames, at
 * 15 a second. It must then be opened before it describes its stream, after which ReadData
 * delivers any frame by number into the caller's buffer. The corpus tests join all frames and
 * compare them with raw reference samples, while the others fix the frame arithmetic, chunk
 * skipping and the refusal of broken headers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "HXStreamInfo.h"
#include "HXWaveImportFilter.h"
#include "wave_bytes.h"

namespace {

const std::string kCorpus = MIRASTEL_CORPUS_DIR;

// Turns an invalid clone into null, so tests can check for refusal with one comparison. The
// prototype ends with this function, so the clone must be able to work without it.
std::unique_ptr<HXImportFilter> OpenWave(const std::string& path) {
    HXWaveImportFilter prototype;
    auto clone = prototype.Clone(path);
    if (!clone->IsValid()) {
        return nullptr;
    }
    return clone;
}

struct DeliveredSound {
    HXStreamInfoPtr info;
    std::vector<uint8_t> bytes;
    int32_t frames = 0;
};

// Reads every frame of the movie the way the import source does: one buffer of a movie
// frame's sound, filled through its record.
DeliveredSound ReadAllFrames(HXImportFilter& filter) {
    // EXPECT is used throughout because ASSERT needs a function that returns nothing.
    DeliveredSound sound;
    sound.frames = filter.GetMovieInfo()->frames;
    EXPECT_TRUE(filter.Open());
    sound.info = AllocateStreamInfo(1080);
    EXPECT_TRUE(filter.GetStreamInfo(sound.info.get(), 0));
    const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(sound.info.get());
    // The room for the longest frame: at 22050 samples a second in 16-bit mono, 1470 x 2 = 2940
    // bytes.
    const uint32_t frameBytes = StreamInfoSamplesPerFrame(sound.info.get()) * format->nBlockAlign;
    std::vector<uint8_t> buffer(frameBytes);
    for (int32_t frame = 0; frame < sound.frames; ++frame) {
        // The length is the room offered on the way in and the bytes delivered on the way out. A
        // fresh record for each frame keeps a short one from shrinking the room for the next.
        MRPSTREAMDATA record{MRP_STREAM_SOUND, reinterpret_cast<uintptr_t>(buffer.data()),
                             frameBytes, nullptr, 0};
        MRPSTREAMDATA* records[1] = {&record};
        EXPECT_TRUE(filter.ReadData(records, frame)) << "frame " << frame;
        sound.bytes.insert(sound.bytes.end(), buffer.begin(), buffer.begin() + record.length);
    }
    filter.Close();
    return sound;
}

// Brings both sample sizes to signed 16 bits so they can be compared. 8-bit samples are unsigned
// around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512. Any size other than 8 is
// taken as 16 bits, and an odd byte at the end is dropped.
std::vector<int16_t> AsS16(const std::vector<uint8_t>& bytes, uint16_t bits) {
    std::vector<int16_t> samples;
    if (bits == 8) {
        for (uint8_t b : bytes) {
            samples.push_back(static_cast<int16_t>((int{b} - 128) * 256));
        }
    } else {
        samples.resize(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    }
    return samples;
}

struct CorpusSound {
    std::string file;
    std::string codec;
    std::string expected;
};

// Takes columns 0, 4 and 10 of the index and passes over rows with fewer than eleven fields. An
// index that cannot be opened gives an empty list, which the test's minimum count catches.
std::vector<CorpusSound> CorpusSounds() {
    std::ifstream index(kCorpus + "/sound/index.tsv");
    std::vector<CorpusSound> sounds;
    std::string line;
    // The first line is read and dropped, so it does not become an entry.
    std::getline(index, line);
    while (std::getline(index, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        std::string field;
        while (std::getline(row, field, '\t')) {
            fields.push_back(field);
        }
        if (fields.size() > 10) {
            sounds.push_back({fields[0], fields[4], fields[10]});
        }
    }
    return sounds;
}

TEST(WaveImportCorpusTest, EveryPcmWaveReadsSampleExact) {
    const auto sounds = CorpusSounds();
    ASSERT_GE(sounds.size(), 12u);
    // Counts the files really compared, so the test cannot pass because no codec name matched.
    int checked = 0;
    for (const CorpusSound& entry : sounds) {
        if (entry.codec != "pcm_u8" && entry.codec != "pcm_s16le") {
            continue;
        }
        SCOPED_TRACE(entry.file);
        const std::string path = kCorpus + "/" + entry.file;
        auto filter = OpenWave(path);
        ASSERT_NE(filter, nullptr);
        const DeliveredSound sound = ReadAllFrames(*filter);
        const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(sound.info.get());
        ASSERT_EQ(format->wFormatTag, MRP_WAVE_FORMAT_PCM);
        const uint32_t perFrame = StreamInfoSamplesPerFrame(sound.info.get());
        // 15 frames a second: a frame holds at most a fifteenth of a second, rounded up.
        EXPECT_EQ(perFrame, (format->nSamplesPerSec + 14) / 15);

        const std::vector<int16_t> delivered = AsS16(sound.bytes, format->wBitsPerSample);
        // Swaps the four characters of ".wav" for the reference's extension.
        std::string referencePath = path.substr(0, path.size() - 4) + ".s16";
        const std::vector<int16_t> reference = AsS16(ReadWholeFile(referencePath), 16);
        // Every sample of the file, none lost to the cut into frames.
        ASSERT_EQ(delivered.size(), reference.size());
        ASSERT_GT(delivered.size(), 0u);
        EXPECT_TRUE(std::equal(delivered.begin(), delivered.end(), reference.begin()));
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(WaveImportCorpusTest, CompressedFormatsAreDeliveredAsStoredOrRefused) {
    // Mu-law and 24-bit samples are whole bytes per sample frame: delivered for conversion.
    auto mulaw = OpenWave(kCorpus + "/sound/ff_mulaw_mono_8000.wav");
    ASSERT_NE(mulaw, nullptr);
    ASSERT_TRUE(mulaw->Open());
    uint32_t size = 0;
    ASSERT_TRUE(mulaw->GetStreamInfoSize(0, size));
    // 8 bytes that the size field leaves out, 8 fixed bytes and an 18-byte sound format; the size
    // field itself therefore says 26.
    EXPECT_EQ(size, 34u);
    auto info = AllocateStreamInfo(1080);
    ASSERT_TRUE(mulaw->GetStreamInfo(info.get(), 0));
    EXPECT_EQ(info->size, 26u);
    EXPECT_EQ(StreamInfoSoundFormat(info.get())->wFormatTag, 7);
    mulaw->Close();

    auto extensible = OpenWave(kCorpus + "/sound/sox_pcm-s24-extensible_mono_44100.wav");
    ASSERT_NE(extensible, nullptr);
    ASSERT_TRUE(extensible->Open());
    info = AllocateStreamInfo(1080);
    ASSERT_TRUE(extensible->GetStreamInfo(info.get(), 0));
    // The extensible format carries 22 more bytes after the common 18, and they must reach the
    // caller too.
    EXPECT_EQ(info->size, 26u + 22u);
    const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(info.get());
    EXPECT_EQ(format->wFormatTag, 0xFFFE);
    EXPECT_EQ(format->cbSize, 22);
    extensible->Close();

    // ADPCM blocks cannot be cut into movie frames.
    HXWaveImportFilter prototype;
    EXPECT_FALSE(prototype.CanOpenFile(kCorpus + "/sound/sox_ima-adpcm_mono_22050.wav"));
    EXPECT_EQ(OpenWave(kCorpus + "/sound/sox_ima-adpcm_mono_22050.wav"), nullptr);
}

TEST(WaveImportTest, PrototypeAndCloneRecords) {
    HXWaveImportFilter prototype;
    // The prototype's name is the one shown in menus; a clone names itself "Microsoft Wave".
    EXPECT_STREQ(prototype.GetImportInfo()->name, "Wave");
    EXPECT_STREQ(prototype.GetImportInfo()->extension, "wav");
    EXPECT_EQ(prototype.GetImportInfo()->streamTypes, MRP_STREAM_SOUND);
    auto clone = OpenWave(kCorpus + "/sound/sox_pcm-u8_mono_11025.wav");
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetImportInfo()->name, "Microsoft Wave");
    const MRPMOVIEINFO* movie = clone->GetMovieInfo();
    EXPECT_EQ(movie->frameDuration, 66666u);
    EXPECT_EQ(movie->streams, 1);
    EXPECT_EQ(movie->frames, 15); // 1000 ms of sound
    EXPECT_TRUE(prototype.CanOpenFile(kCorpus + "/sound/sox_pcm-u8_mono_11025.wav"));
}

TEST(WaveImportTest, FrameCountAndSamplesPerFrameFollowTheMovieRate) {
    // 22050 bytes per second and 44100 data bytes: 2000 ms, so 30 frames of 1470 samples.
    const std::string path = WaveBytes().Riff().Pcm(22050, 1, 8).Data(44100).Write("30.wav");
    auto filter = OpenWave(path);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetMovieInfo()->frames, 30);
    ASSERT_TRUE(filter->Open());
    auto info = AllocateStreamInfo(1080);
    ASSERT_TRUE(filter->GetStreamInfo(info.get(), 0));
    EXPECT_EQ(StreamInfoSamplesPerFrame(info.get()), 1470u);
    EXPECT_EQ(info->size, 26u);
}

TEST(WaveImportTest, WholeFramesWrittenAreWholeFramesRead) {
    // What the wave export writes for 15 movie frames of 1469 sample frames: 999.3 ms, which
    // a count through whole milliseconds would read back as 14 frames.
    const std::string path = WaveBytes().Riff().Pcm(22050, 1, 8).Data(15 * 1469).Write("15.wav");
    auto filter = OpenWave(path);
    ASSERT_NE(filter, nullptr);
    // 22035 x 15 / 22050 is 14.99, and a part of a frame counts as a whole one. Rounding down
    // would lose the end of the sound.
    EXPECT_EQ(filter->GetMovieInfo()->frames, 15);
}

TEST(WaveImportTest, LastFrameReadsWhatIsLeftInWholeSampleFrames) {
    // 16-bit mono with 11 data bytes: the odd byte is not a whole sample frame.
    const std::string path = WaveBytes().Riff().Pcm(8000, 1, 16).Data(11).Write("short.wav");
    auto filter = OpenWave(path);
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(filter->Open());
    auto info = AllocateStreamInfo(1080);
    ASSERT_TRUE(filter->GetStreamInfo(info.get(), 0));
    // Filled with a marker so that any byte written past the delivered length shows.
    std::vector<uint8_t> buffer(1066 * 2, 0xEE);
    MRPSTREAMDATA record{MRP_STREAM_SOUND, reinterpret_cast<uintptr_t>(buffer.data()),
                         static_cast<uint32_t>(buffer.size()), nullptr, 0};
    MRPSTREAMDATA* records[1] = {&record};
    ASSERT_TRUE(filter->ReadData(records, 0));
    // Five whole samples of two bytes are delivered; the eleventh byte is in the file but must not
    // reach the buffer.
    EXPECT_EQ(record.length, 10u);
    EXPECT_EQ(buffer[9], 9);
    EXPECT_EQ(buffer[10], 0xEE);
    // Past the end of the data there is nothing to read.
    EXPECT_FALSE(filter->ReadData(records, 1));
    MRPSTREAMDATA* none[1] = {nullptr};
    EXPECT_FALSE(filter->ReadData(none, 0));
}

TEST(WaveImportTest, ChunksBeforeTheDataAreSkippedWithTheirPadByte) {
    WaveBytes wave;
    // These twelve bytes stand ahead of the RIFF header, so the reader has to walk over a whole
    // chunk to find it.
    wave.Id("JUNK").Word(4).Word(0);                        // something before the RIFF header
    // If the pad byte were not skipped, every later chunk name would be read one byte off and the
    // format would not be found.
    wave.Riff().Id("bext").Word(3).Bytes(3, 1).Bytes(1, 0); // odd chunk and its pad byte
    wave.Pcm(8000, 1, 8).Id("LIST").Word(4).Id("INFO").Data(16000);
    auto filter = OpenWave(wave.Write("chunks.wav"));
    ASSERT_NE(filter, nullptr);
    // 16000 bytes at 8000 a second are two seconds, so 30 frames.
    EXPECT_EQ(filter->GetMovieInfo()->frames, 30);
}

TEST(WaveImportTest, BrokenHeadersAreRefused) {
    struct Case {
        const char* name;
        WaveBytes wave;
    };
    std::vector<Case> cases;
    cases.push_back({"empty.wav", WaveBytes()});
    cases.push_back({"riff-only.wav", WaveBytes().Riff()});
    cases.push_back({"not-riff.wav", WaveBytes().Id("RIFX").Word(4).Id("WAVE").Data(10)});
    // A leading chunk that claims no length would be met again and again.
    cases.push_back({"zero-loop.wav", WaveBytes().Id("JUNK").Word(0).Id("JUNK").Riff()});
    // Added in 32 bits, this length wraps: the chunk's content starts at offset 20, and 20 +
    // 0xFFFFFFF0 comes out as 4, which looks like a place inside the file.
    cases.push_back({"chunk-past-end.wav",
                     WaveBytes().Riff().Id("LIST").Word(0xFFFFFFF0u).Pcm(8000, 1, 8).Data(8)});
    // The chunk claims 4000 bytes and the file ends after two.
    cases.push_back({"fmt-past-end.wav", WaveBytes().Riff().Id("fmt ").Word(4000).Half(1)});
    cases.push_back(
        {"fmt-short.wav", WaveBytes().Riff().Id("fmt ").Word(8).Word(1).Word(1).Data(8)});
    cases.push_back({"no-data.wav", WaveBytes().Riff().Pcm(8000, 1, 8)});
    cases.push_back({"no-fmt.wav", WaveBytes().Riff().Data(100)});
    // No channels make a block size of 0, by which no sample position can be worked out.
    cases.push_back({"zero-channels.wav", WaveBytes().Riff().Pcm(8000, 0, 8).Data(100)});
    cases.push_back({"zero-rate.wav", WaveBytes().Riff().Pcm(0, 1, 8).Data(100)});
    // 12 bits do not fill whole bytes, so the samples cannot be cut at byte positions.
    cases.push_back({"odd-bits.wav", WaveBytes().Riff().Pcm(8000, 1, 12).Data(100)});
    // The format says 100 extra bytes follow, but its chunk ends right after that count. Trusting
    // the count would read the data chunk as part of the format.
    cases.push_back({"extra-past-chunk.wav", WaveBytes()
                                                 .Riff()
                                                 .Id("fmt ")
                                                 .Word(18)
                                                 .Half(7)
                                                 .Half(1)
                                                 .Word(8000)
                                                 .Word(8000)
                                                 .Half(1)
                                                 .Half(8)
                                                 .Half(100)
                                                 .Data(100)});
    HXWaveImportFilter prototype;
    for (const Case& c : cases) {
        const std::string path = c.wave.Write(c.name);
        // The quick check and the clone must agree, or a file could be offered for opening and
        // then fail.
        EXPECT_FALSE(prototype.CanOpenFile(path)) << c.name;
        EXPECT_EQ(OpenWave(path), nullptr) << c.name;
    }
    EXPECT_FALSE(
        prototype.CanOpenFile(kCorpus + "/sound/broken_pcm-u8_mono_8000_no-data-chunk.wav"));
    EXPECT_FALSE(prototype.CanOpenFile("/nonexistent/file.wav"));
    // A folder exists and may even open as a stream, so existence alone must not be enough.
    EXPECT_FALSE(prototype.CanOpenFile(kCorpus + "/sound"));
}

TEST(WaveImportTest, DataChunkLongerThanTheFileKeepsTheSamplesThatAreThere) {
    const std::vector<uint8_t> whole = WaveBytes().Riff().Pcm(8000, 1, 8).Data(16000).Get();
    WaveBytes cut;
    // Copies all but the last 8000 bytes: 44 of header and 8000 samples, while the data chunk
    // still claims 16000. Adding on the left avoids an unsigned subtraction that could go below
    // zero.
    for (std::size_t i = 0; i + 8000 < whole.size(); ++i) {
        cut.Bytes(1, whole[i]);
    }
    auto filter = OpenWave(cut.Write("cut.wav"));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetMovieInfo()->frames, 15);
    const DeliveredSound sound = ReadAllFrames(*filter);
    // Fifteen full buffers of 534 bytes would be 8010, so some frames must deliver less for the
    // sum to come out without gaps or repeats.
    EXPECT_EQ(sound.bytes.size(), 8000u);
}

TEST(WaveImportTest, StreamInfoNeedsAnOpenFileAndRoomInTheRecord) {
    auto filter = OpenWave(kCorpus + "/sound/sox_pcm-s16_mono_16000.wav");
    ASSERT_NE(filter, nullptr);
    auto info = AllocateStreamInfo(1080);
    // The clone is valid and knows its movie, but the stream description is refused until Open has
    // been called.
    EXPECT_FALSE(filter->GetStreamInfo(info.get(), 0));
    ASSERT_TRUE(filter->Open());
    // Even a plain format needs 34 bytes, so 20 must be refused.
    auto small = AllocateStreamInfo(20);
    EXPECT_FALSE(filter->GetStreamInfo(small.get(), 0));
    EXPECT_TRUE(filter->GetStreamInfo(info.get(), 0));
    // Starts at a value that no frame has, so the check shows that the call filled it in. Every
    // sound frame can be read on its own, so frame 7 is its own key frame.
    int32_t key = -1;
    EXPECT_TRUE(filter->GetNearestKeyFrame(0, 7, key));
    EXPECT_EQ(key, 7);
    EXPECT_TRUE(filter->Close());
    EXPECT_FALSE(filter->IsOpen());
}

} // namespace
