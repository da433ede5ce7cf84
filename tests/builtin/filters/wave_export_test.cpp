/*
 * Tests the filter that saves a movie's sound as a wave file. A clone is made for the target path,
 * opened with the movie and its stream descriptions, fed one record array per movie frame and then
 * closed. Until Close succeeds the target is not touched, and a failed or abandoned export leaves
 * nothing in the folder; when a descriptor is handed over, the sound goes straight into that file
 * instead. The fixture gives each test an empty folder, so its listing shows exactly what the
 * filter left there.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

#include "HXExtractWaveExportFilter.h"
#include "HXStreamInfo.h"
#include "HXWaveImportFilter.h"
#include "wave_bytes.h"

namespace {

namespace fs = std::filesystem;

// Copies the bytes because the offset need not be aligned for a 32-bit read. The value is taken in
// the machine's byte order, which matches the file on little-endian machines. The caller must make
// sure that four bytes exist at the offset.
uint32_t WordAt(const std::vector<uint8_t>& bytes, std::size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

class WaveExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(MIRASTEL_BINARY_DIR) / "tests" / "wave_export" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        // 11025 samples a second at 15 frames a second are 735 samples a frame, which at 8 bits
        // mono is also 735 bytes.
        sound = MakeSoundStreamInfo(MakePcmFormat(11025, 1, 8), 735);
        video = MakeVideoStreamInfo(MakeImageHeader(4, 4, 24));
    }
    std::unique_ptr<HXExportFilter> Clone(const fs::path& path) {
        return prototype.Clone(path.string());
    }
    // Writes `total` bytes of sound in frames of at most 735 bytes.
    bool WriteSound(HXExportFilter& filter, uint32_t total, int soundStream = 0) {
        // The samples follow a pattern, the index times 7 cut to a byte, so a test can work out
        // what any position must hold.
        std::vector<uint8_t> samples(total);
        for (uint32_t i = 0; i < total; ++i) {
            samples[i] = static_cast<uint8_t>(i * 7);
        }
        int32_t frame = 0;
        // The last record carries what is left: 1000 bytes go out as 735 and 265, and 11025 bytes
        // as 15 full records.
        for (uint32_t at = 0; at < total; at += 735, ++frame) {
            MRPSTREAMDATA record{MRP_STREAM_SOUND, reinterpret_cast<uintptr_t>(samples.data() + at),
                                 std::min<uint32_t>(735, total - at), nullptr, 0};
            // Only the sound's position is filled; the other stays null, as for a stream with no
            // data in this frame.
            std::array<MRPSTREAMDATA*, 2> records{};
            records[soundStream] = &record;
            if (!filter.WriteData(records, frame)) {
                return false;
            }
        }
        return true;
    }
    // Directory order is not defined, so comparing the result with a list works only while at most
    // one file is expected.
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            files.push_back(entry.path().filename());
        }
        return files;
    }

    HXExtractWaveExportFilter prototype;
    fs::path folder;
    HXStreamInfoPtr sound;
    HXStreamInfoPtr video;
};

TEST_F(WaveExportTest, OddSoundGetsAPadByteCountedInTheRiffSize) {
    const fs::path target = folder / "odd.wav";
    auto filter = Clone(target);
    const MRPMOVIEINFO movie{16, 15, 66666, 1};
    MRPSTREAMINFO* streams[1] = {sound.get()};
    ASSERT_TRUE(filter->Open(movie, streams));
    ASSERT_TRUE(WriteSound(*filter, 11025));
    ASSERT_TRUE(filter->Close());

    const std::vector<uint8_t> bytes = ReadWholeFile(target.string());
    // 8 bytes of RIFF header, 20 for "WAVE" and the two chunk headers, 18 of format, the samples
    // and one pad byte: 11072 in all.
    ASSERT_EQ(bytes.size(), 8u + 20 + 18 + 11025 + 1);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    // The RIFF length counts everything after its own 8 bytes, pad included, while the data length
    // at offset 42 leaves the pad out.
    EXPECT_EQ(WordAt(bytes, 4), 20u + 18 + 11025 + 1);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(WordAt(bytes, 16), 18u);
    EXPECT_EQ(bytes[20 + 16], 0); // extra size of PCM
    EXPECT_EQ(std::memcmp(bytes.data() + 38, "data", 4), 0);
    EXPECT_EQ(WordAt(bytes, 42), 11025u);
    // The last sample is 11024 x 7 cut to a byte, which is 112, so a zero here can only be the
    // pad.
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_EQ(Files(), std::vector<fs::path>{"odd.wav"});

    // What was written reads back sample for sample.
    HXWaveImportFilter reader;
    auto imported = reader.Clone(target.string());
    ASSERT_TRUE(imported->IsValid());
    EXPECT_EQ(imported->GetMovieInfo()->frames, 15);
    ASSERT_TRUE(imported->Open());
    std::vector<uint8_t> frame(735);
    MRPSTREAMDATA record{MRP_STREAM_SOUND, reinterpret_cast<uintptr_t>(frame.data()), 735, nullptr,
                         0};
    MRPSTREAMDATA* records[1] = {&record};
    auto info = AllocateStreamInfo(1080);
    ASSERT_TRUE(imported->GetStreamInfo(info.get(), 0));
    // The last frame is read without the ones before it, so its position must follow from the
    // frame number alone.
    ASSERT_TRUE(imported->ReadData(records, 14));
    // Frame 14 starts at sample frame 14 x 11025 / 15 = 10290.
    EXPECT_EQ(frame[0], static_cast<uint8_t>(10290 * 7));
    EXPECT_EQ(record.length, 11025u - 10290u);
}

TEST_F(WaveExportTest, CloneTakesVideoDescriptionsAndWritesTheLastSoundStream) {
    EXPECT_STREQ(prototype.GetExportInfo()->name, "Microsoft WAV File");
    EXPECT_EQ(prototype.GetExportInfo()->streamTypes, MRP_STREAM_SOUND);
    const fs::path target = folder / "movie.wav";
    auto filter = Clone(target);
    EXPECT_STREQ(filter->GetExportInfo()->name, "Microsoft WAV file");
    // The prototype offers sound only, which keeps it out of the video choices, while the clone
    // also accepts video so that a whole movie can be handed to it.
    EXPECT_EQ(filter->GetExportInfo()->streamTypes, MRP_STREAM_VIDEO | MRP_STREAM_SOUND);
    const MRPMOVIEINFO movie{16, 2, 66666, 2};
    MRPSTREAMINFO* streams[2] = {video.get(), sound.get()};
    ASSERT_TRUE(filter->GetPreferredFormat(streams));
    ASSERT_TRUE(filter->Open(movie, streams));
    // The sound is the second stream, so its records must sit at index 1 to match the order given
    // to Open.
    ASSERT_TRUE(WriteSound(*filter, 1000, 1));
    ASSERT_TRUE(filter->Close());
    EXPECT_EQ(WordAt(ReadWholeFile(target.string()), 42), 1000u);
}

// Handed the save's own open file, the filter writes into it and makes no file of its own.
TEST_F(WaveExportTest, WritesIntoTheFileTheSaveHandsOver) {
    const fs::path made = folder / "made.wav";
    const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    auto filter = Clone(made);
    // This has to come before Open, which would otherwise start a file of its own.
    filter->SetOutputDescriptor(fd);
    const MRPMOVIEINFO movie{16, 2, 66666, 1};
    MRPSTREAMINFO* streams[1] = {sound.get()};
    ASSERT_TRUE(filter->Open(movie, streams));
    EXPECT_EQ(Files(), std::vector<fs::path>{"made.wav"});
    ASSERT_TRUE(WriteSound(*filter, 1000));
    ASSERT_TRUE(filter->Close());
    ::close(fd);
    EXPECT_EQ(Files(), std::vector<fs::path>{"made.wav"});
    const std::vector<uint8_t> bytes = ReadWholeFile(made.string());
    // An even number of samples needs no pad byte, so the size is just headers and samples.
    ASSERT_EQ(bytes.size(), 8u + 20 + 18 + 1000);
    EXPECT_EQ(WordAt(bytes, 42), 1000u);
}

TEST_F(WaveExportTest, NoSoundStreamMeansNoFile) {
    auto filter = Clone(folder / "none.wav");
    const MRPMOVIEINFO movie{16, 2, 66666, 1};
    MRPSTREAMINFO* streams[1] = {video.get()};
    EXPECT_FALSE(filter->Open(movie, streams));
    // Close also reports failure when Open did not succeed, so a caller that looks only at the
    // last result still learns of it.
    EXPECT_FALSE(filter->Close());
    EXPECT_TRUE(Files().empty());
}

TEST_F(WaveExportTest, FailedOrAbandonedWritesLeaveNoFile) {
    const MRPMOVIEINFO movie{16, 15, 66666, 1};
    MRPSTREAMINFO* streams[1] = {sound.get()};
    {
        auto filter = Clone(folder / "missing" / "x.wav");
        // Unlike the picture export, this filter needs its output file from the start, so a
        // missing folder already fails in Open.
        EXPECT_FALSE(filter->Open(movie, streams));
    }
    {
        // Given up half way: neither the target nor a temporary file stays.
        auto filter = Clone(folder / "abandoned.wav");
        ASSERT_TRUE(filter->Open(movie, streams));
        ASSERT_TRUE(WriteSound(*filter, 2000));
    }
    EXPECT_TRUE(Files().empty());
    {
        // A full disk: writes past the process's file-size limit fail like ENOSPC.
        const fs::path target = folder / "full.wav";
        auto filter = Clone(target);
        ASSERT_TRUE(filter->Open(movie, streams));
        rlimit previous{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
        // filter can report.
        auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        // Only the soft limit is lowered, because an unprivileged process could not raise the hard
        // limit again.
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The error may show in a write or, if data is still held back, only in Close, so either
        // one counts. The result is stored and checked after the limit and the handler are
        // restored, since both affect the whole process.
        const bool written = WriteSound(*filter, 11025) && filter->Close();
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(written);
    }
    EXPECT_TRUE(Files().empty());
}

TEST_F(WaveExportTest, AnExistingFileIsReplacedWholeOrKept) {
    const fs::path target = folder / "old.wav";
    WaveBytes().Riff().Pcm(8000, 1, 8).Data(10).Write("unused.wav");
    // Write puts its files in a shared folder, so the old file is copied to the target from there.
    fs::copy_file(WaveBytes().Riff().Pcm(8000, 1, 8).Data(10).Write("old.wav"), target);
    auto filter = Clone(target);
    const MRPMOVIEINFO movie{16, 1, 66666, 1};
    MRPSTREAMINFO* streams[1] = {sound.get()};
    ASSERT_TRUE(filter->Open(movie, streams));
    // Until Close the old file is untouched.
    EXPECT_EQ(WordAt(ReadWholeFile(target.string()), 40), 10u);
    ASSERT_TRUE(WriteSound(*filter, 100));
    ASSERT_TRUE(filter->Close());
    EXPECT_EQ(WordAt(ReadWholeFile(target.string()), 42), 100u);
}

} // namespace
