// A whole editing chain on real files: a movie built from corpus stills with an effect on one
// segment, another segment reversed and the rate converted, saved as numbered bitmaps; and a
// corpus wave file with the volume changed on a segment, another reversed and the rate
// converted, saved as a wave file. The written bytes are compared with the same recipe
// computed here independently from the corpus's reference decodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "HXApplyFilter.h"
#include "HXBuildFromStills.h"
#include "HXBuiltInFilters.h"
#include "HXEffectFilters.h"
#include "HXExtractExportFilter.h"
#include "HXStreamBuffer.h"
#include "HXVideoSourceManager.h"
#include "HXVolumeSoundFilter.h"
#include "mrprowstride.h"
#include "test_services.h"

namespace {

const std::string kCorpus = MIRASTEL_CORPUS_DIR;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes, lowest first, so 36 00 00 00 in hex gives 54. There is no bounds check: the
// caller must know that at + 4 lies within the vector. The top byte is widened to unsigned first
// because shifting a promoted int of 128 or more by 24 bits would not fit its positive range.
uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// A picture as blue, green, red rows from the bottom up, without padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;
};

// The corpus reference: red, green, blue rows from the top down.
Picture FromReference(const std::string& path, int width, int height) {
    const std::vector<uint8_t> rgb = ReadAll(path);
    // The buffer takes its size from the file while the loops index by width and height, so the
    // reference must hold width * height * 3 bytes.
    Picture picture{width, height, std::vector<uint8_t>(rgb.size())};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Turns the rows over: with a height of 48, output row 0 comes from reference row 47.
            // The three assignments below swap red and blue as well.
            const std::size_t from = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
            const std::size_t to = (static_cast<std::size_t>(y) * width + x) * 3;
            picture.bgr[to] = rgb[from + 2];
            picture.bgr[to + 1] = rgb[from + 1];
            picture.bgr[to + 2] = rgb[from];
        }
    }
    return picture;
}

// Nearest neighbour over the stored rows, as a build stretches a still to the first one's size.
Picture Stretch(const Picture& in, int width, int height) {
    Picture out{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Multiplying before dividing keeps the fraction until the end, and rounding down
            // keeps the result below the source size. From 3x2 to 64x48, rows 0 to 23 take source
            // row 0 and rows 24 to 47 take row 1; column 21 gives 63 / 64 = 0 and column 22 gives
            // 66 / 64 = 1.
            const int sy = in.height * y / height;
            const int sx = in.width * x / width;
            std::memcpy(&out.bgr[(static_cast<std::size_t>(y) * width + x) * 3],
                        &in.bgr[(static_cast<std::size_t>(sy) * in.width + sx) * 3], 3);
        }
    }
    return out;
}

// A 24-bit bitmap file read with nothing but its documented layout.
Picture ReadBitmap(const std::string& path) {
    const std::vector<uint8_t> file = ReadAll(path);
    Picture picture;
    // The 54 bytes are the 14-byte file header plus the 40-byte info header, and byte 28 is the
    // low byte of the bit depth. A file that fails here, or cannot be opened, gives a picture of
    // width 0, which the callers' size checks catch.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || file[28] != 24) {
        return picture;
    }
    const uint32_t offset = Le32(file, 10);
    picture.width = static_cast<int>(Le32(file, 18));
    picture.height = static_cast<int>(Le32(file, 22));
    const std::size_t stride = MRPRowStride(picture.width, 24);
    // Width and height are already set at this point, so a short file returns a fresh empty
    // picture instead of one that claims a size without having the pixels.
    if (file.size() < offset + stride * picture.height) {
        return {};
    }
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = file.data() + offset + stride * y;
        // Rows are stepped by the padded stride but copied without the padding. Their stored
        // bottom-up order is kept, which is the order Picture uses.
        picture.bgr.insert(picture.bgr.end(), row, row + picture.width * 3);
    }
    return picture;
}

// Reads every frame of the current movie and writes it through an export filter.
bool Export(HXVideoSourceManager& manager, HXExportFilter& filter) {
    HXVideoSource* source = manager.GetCurrentSource();
    HXStreamInfoArray formats;
    std::vector<MRPSTREAMINFO*> pointers;
    for (int s = 0; s < source->GetStreamCount(); ++s) {
        // The array owns the copied records and pointers only borrows them, so formats has to live
        // until the last CloseStream below.
        formats.push_back(source->CopyStreamInfo(s));
        pointers.push_back(formats.back().get());
    }
    // The filter sees the records before the source's streams are opened with them. Any change it
    // makes to a record is therefore also what the stream is asked to deliver.
    if (!filter.GetPreferredFormat(pointers) || !filter.Open(*source->GetMovieInfo(), pointers)) {
        return false;
    }
    const int index = manager.GetCurrentIndex();
    for (int s = 0; s < source->GetStreamCount(); ++s) {
        if (!manager.OpenStream(index, s, pointers[static_cast<std::size_t>(s)])) {
            return false;
        }
    }
    bool ok = true;
    // The first failed read or write ends the loop without returning, so the streams are still
    // closed and the filter still gets its Close.
    for (int32_t frame = 0; ok && frame < source->GetMovieInfo()->frames; ++frame) {
        HXWantedStreams wanted{};
        HXStreamBuffers out{};
        for (int s = 0; s < source->GetStreamCount(); ++s) {
            wanted[static_cast<std::size_t>(s)] = pointers[static_cast<std::size_t>(s)];
        }
        ok = manager.ReadFrame(index, wanted, out, frame, -1, false);
        // Holds the records while WriteData uses the raw pointers in data. Both vectors gain an
        // entry for each stream, null where no buffer came back, so that positions keep matching
        // stream numbers.
        std::vector<std::unique_ptr<MRPSTREAMDATA>> records;
        std::vector<MRPSTREAMDATA*> data;
        for (int s = 0; ok && s < source->GetStreamCount(); ++s) {
            records.push_back(out[static_cast<std::size_t>(s)]
                                  ? out[static_cast<std::size_t>(s)]->CreateStreamData()
                                  : nullptr);
            data.push_back(records.back().get());
        }
        ok = ok && filter.WriteData(data, frame);
    }
    for (int s = 0; s < source->GetStreamCount(); ++s) {
        manager.CloseStream(index, s, pointers[static_cast<std::size_t>(s)]);
    }
    // Close stands on the left so that it runs even after a failed frame; with the operands
    // swapped, a false ok would skip it.
    return filter.Close() && ok;
}

class WholeChain : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running side by side out of each other's files.
        // Process ids get reused, so whatever an earlier run left under the same name is removed
        // first.
        dir = std::filesystem::temp_directory_path() /
              ("mirastel-chain-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Takes over the filter and applies it to frames first to last, both included. Any outcome
    // other than Done counts as failure.
    bool Apply(std::unique_ptr<HXEditFilter> filter, int32_t first, int32_t last) {
        return ApplyFilter(manager, services.services, std::move(filter), first, last) ==
               HXOutcome::Done;
    }

    // The order of these members matters: registry and manager are initialised from services, so
    // it has to be declared before them. Destruction runs the other way, and the manager goes
    // while services still exists.
    HXTestServices services{HXTestRegistry::BuiltIn};
    HXFilterRegistry* registry = services.registry.get();
    HXVideoSourceManager manager{services.ui};
    std::filesystem::path dir;
};

TEST_F(WholeChain, StillsWithEffectReverseAndRateToNumberedBitmaps) {
    struct Still {
        std::string file;
        int width;
        int height;
    };
    // The first still is 64x48 and sets the size of the build. The 3x2 and 17x9 ones have to be
    // stretched to it, while for the others Stretch copies pixel for pixel.
    const std::vector<Still> stills = {
        {"im_bmp3-24_64x48_grad.bmp", 64, 48}, {"pil_tga-24rle_64x48_c16.tga", 64, 48},
        {"pil_bmp-24_3x2_exact.bmp", 3, 2},    {"pil_pcx-24_17x9_grad.pcx", 17, 9},
        {"im_tga-24_64x48_grad.tga", 64, 48},
    };
    std::vector<std::string> files;
    std::vector<Picture> expected;
    for (const Still& still : stills) {
        const std::string base = kCorpus + "/images/" + still.file;
        files.push_back(base);
        // Cuts off the four characters of the extension, dot included, so the names in the list
        // need extensions of exactly three letters.
        const std::string reference = base.substr(0, base.size() - 4) + ".rgb";
        expected.push_back(Stretch(FromReference(reference, still.width, still.height), 64, 48));
    }
    int built = -1;
    ASSERT_TRUE(BuildFromStills(manager, files, HXStillsPace::FramesPerSecond(10), built, "Build"));
    EXPECT_EQ(manager.GetCurrentMovieInfo()->frames, 5);
    // Ten frames a second is 1000000 / 10 = 100000 microseconds a frame.
    EXPECT_EQ(manager.GetCurrentMovieInfo()->frameDuration, 100000u);

    ASSERT_TRUE(Apply(std::make_unique<HXNegativeLeadEditFilter>(), 1, 2));
    // The segments overlap on frame 2, so the order of the steps shows in the result. Frame 2 is
    // made negative first and then moved to place 4, leaving original frames 0, 1 negative, 4, 3,
    // 2 negative.
    ASSERT_TRUE(manager.Reverse(2, 4, kMaskVideo, "Reverse"));
    ASSERT_TRUE(manager.ConvertFrameRate(50000, true, "Convert Frame Rate"));

    // The same recipe on the reference pictures.
    for (std::size_t f = 1; f <= 2; ++f) {
        for (uint8_t& c : expected[f].bgr) {
            c = static_cast<uint8_t>(255 - c);
        }
    }
    // Reversing places 2 to 4 needs just one swap, as frame 3 is in the middle and stays.
    std::swap(expected[2], expected[4]);
    // 5 frames of 100000 us at 50000 us: 5 * 2 = 10 frames plus one, each new frame i showing
    // frame i / 2, the last one held at the last frame.
    const std::vector<int> table = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    ASSERT_EQ(manager.GetCurrentMovieInfo()->frames, static_cast<int32_t>(table.size()));

    const std::string path = (dir / "frame.bmp").string();
    std::unique_ptr<HXExportFilter> exporter = registry->CreateExportFilterForFile(path, 0);
    ASSERT_NE(exporter, nullptr);
    ASSERT_TRUE(Export(manager, *exporter));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string name = HXExtractExportFilter::FrameFileName(
            path, static_cast<int32_t>(i), static_cast<int32_t>(table.size()), "bmp");
        const Picture written = ReadBitmap(name);
        // The size is asserted before the pixels are compared, so a missing or unreadable bitmap
        // stops the test with its file name.
        ASSERT_EQ(written.width, 64) << name;
        ASSERT_EQ(written.height, 48) << name;
        EXPECT_EQ(written.bgr, expected[static_cast<std::size_t>(table[i])].bgr) << name;
    }
}

TEST_F(WholeChain, WaveWithVolumeReverseAndRateToWave) {
    const std::string wave = kCorpus + "/sound/ff_pcm-s16_mono_22050_bitexact.wav";
    std::unique_ptr<HXImportFilter> importer =
        registry->CreateImportFilter(wave, 0, HXFilterRegistry::kAllStreams);
    ASSERT_NE(importer, nullptr);
    ASSERT_TRUE(manager.OpenFile(std::move(importer), "Load", false));
    const MRPMOVIEINFO opened = *manager.GetCurrentMovieInfo();
    const uint32_t perFrame = StreamInfoSamplesPerFrame(manager.GetCurrentStreamInfo(0));
    ASSERT_GE(opened.frames, 6);
    ASSERT_GT(perFrame, 0u);

    std::vector<int16_t> samples;
    {
        const std::vector<uint8_t> raw =
            ReadAll(kCorpus + "/sound/ff_pcm-s16_mono_22050_bitexact.s16");
        samples.resize(raw.size() / 2);
        // The samples are copied byte for byte, so the reference file must have the byte order of
        // the machine running the test.
        std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    }
    // 22050 Hz at 15 frames a second: 1470 sample frames a frame, the last one what is left.
    ASSERT_EQ(perFrame, 1470u);
    // 11025 / 1470 is 7.5: seven full frames hold 10290 samples and the eighth holds the remaining
    // 735.
    ASSERT_EQ(opened.frames, 8);
    ASSERT_EQ(samples.size(), 11025u);

    auto volume = std::make_unique<HXVolumeSoundFilter>();
    // A level of -50 leaves 50 percent of the amplitude, which is what the recipe below computes.
    volume->SetLevel(-50);
    ASSERT_TRUE(Apply(std::move(volume), 1, 2));
    ASSERT_TRUE(manager.Reverse(3, 5, kMaskSound, "Reverse"));
    const uint32_t newDuration = opened.frameDuration * 2;
    ASSERT_TRUE(manager.ConvertFrameRate(newDuration, true, "Convert Frame Rate"));

    // The recipe computed on the reference samples, frame by frame.
    std::vector<std::vector<int16_t>> frames;
    for (int f = 0; f < opened.frames; ++f) {
        // The end is clamped for the last frame: it starts at 10290, and 1470 * 8 = 11760 would
        // run past the 11025 samples there are.
        frames.emplace_back(samples.begin() + std::size_t{perFrame} * f,
                            samples.begin() +
                                std::min(std::size_t{perFrame} * (f + 1), samples.size()));
    }
    for (int f = 1; f <= 2; ++f) {
        for (int16_t& s : frames[static_cast<std::size_t>(f)]) {
            // The product is computed as int, so it cannot overflow 16 bits, and the division
            // rounds towards zero: -3 becomes -150 / 100 = -1. The final comparison is exact, so
            // the filter has to round the same way.
            s = static_cast<int16_t>(s * 50 / 100);
        }
    }
    // Playing a segment backwards takes two steps: the frames change places here, then the samples
    // inside each are turned round below. Together they reverse samples 4410 to 8819 as one run.
    // Reversing single samples is right only because the sound is mono; with more channels it
    // would swap those too.
    std::reverse(frames.begin() + 3, frames.begin() + 6);
    for (int f = 3; f <= 5; ++f) {
        std::reverse(frames[static_cast<std::size_t>(f)].begin(),
                     frames[static_cast<std::size_t>(f)].end());
    }
    std::vector<int16_t> joined;
    for (const auto& frame : frames) {
        joined.insert(joined.end(), frame.begin(), frame.end());
    }
    // The new frames cut the joined sound in order and keep all of it: 8 frames of 66666 us
    // are 4 of 133332 us.
    ASSERT_EQ(manager.GetCurrentMovieInfo()->frames, 4);

    const std::string path = (dir / "sound.wav").string();
    std::unique_ptr<HXExportFilter> exporter = registry->CreateExportFilterForFile(path, 0);
    ASSERT_NE(exporter, nullptr);
    ASSERT_TRUE(Export(manager, *exporter));
    const std::vector<uint8_t> written = ReadAll(path);
    // Find the data chunk and compare its bytes.
    std::size_t at = 12;
    while (at + 8 <= written.size() && std::memcmp(&written[at], "data", 4) != 0) {
        at += 8 + Le32(written, at + 4);
    }
    // The search also ends when the chunks run out; this tells that case from a data chunk that
    // was found.
    ASSERT_LE(at + 8, written.size());
    const uint32_t length = Le32(written, at + 4);
    // 11025 samples of two bytes make 22050. The length has to match before memcmp uses it, or the
    // comparison could read past the end of joined.
    ASSERT_EQ(length, joined.size() * 2);
    EXPECT_EQ(std::memcmp(&written[at + 8], joined.data(), length), 0);
}

TEST_F(WholeChain, BuildRefusesWhatItCannotShow) {
    int built = -1;
    const std::vector<std::string> none;
    EXPECT_FALSE(BuildFromStills(manager, none, HXStillsPace::FramesPerSecond(10), built, "Build"));
    const std::vector<std::string> missing = {(dir / "missing.bmp").string()};
    EXPECT_FALSE(BuildFromStills(manager, missing, HXStillsPace::FramesPerSecond(10), built, "B"));
    const std::vector<std::string> good = {kCorpus + "/images/im_bmp3-24_64x48_grad.bmp",
                                           kCorpus + "/images/im_bmp3-8_64x48_256c.bmp",
                                           (dir / "gone.bmp").string()};
    // The same list is refused at a rate of zero and accepted with a duration just below, so the
    // refusal comes from the pace and not from the missing third file.
    EXPECT_FALSE(BuildFromStills(manager, good, HXStillsPace::FramesPerSecond(0), built, "Build"));
    ASSERT_TRUE(BuildFromStills(manager, good, HXStillsPace::Duration(40000), built, "Build"));
    EXPECT_EQ(manager.GetCurrentMovieInfo()->frames, 3);
    EXPECT_EQ(manager.GetCurrentMovieInfo()->frameDuration, 40000u);
    EXPECT_EQ(manager.GetScriptEntryAt(0)->description, "Build");
    const int index = manager.GetCurrentIndex();
    const MRPSTREAMINFO* info = manager.GetStreamInfo(index, 0);
    ASSERT_TRUE(manager.OpenStream(index, 0, info));
    HXWantedStreams wanted{info, nullptr};
    HXStreamBuffers out{};
    EXPECT_TRUE(manager.ReadFrame(index, wanted, out, 0, -1, false));
    // An 8-bit still in a 24-bit build is brought to 24 bits; a file that is not there fails
    // its frame.
    EXPECT_TRUE(manager.ReadFrame(index, wanted, out, 1, -1, false));
    ASSERT_NE(out[0], nullptr);
    // The cast is unchecked and relies on stream 0 being the video stream, whose buffers are
    // bitmaps.
    EXPECT_EQ(static_cast<const HXPackedBitmap*>(out[0])->BitCount(), 24);
    EXPECT_FALSE(manager.ReadFrame(index, wanted, out, 2, -1, false));
    // The build has frames 0 to 2, so frame 3 is past its end and fails for that reason, not
    // because of a file.
    EXPECT_FALSE(manager.ReadFrame(index, wanted, out, 3, -1, false));
    EXPECT_TRUE(manager.CloseStream(index, 0, info));
}

} // namespace
