// The conversion stages a source puts between what it reads and what a reader asked for.
// CreateConversionStream is replaced at link time (this file defines it, so the library's
// version is not pulled in): the stages are observed without depending on real converters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fake_video_source.h"

namespace {

// Opens and reads a fake video source with wanted formats that differ from its native one, and
// checks how many conversion stages lie between and what each converts. The factory at the end of
// the file records both formats of each stage it makes in g_log and hands out a stage that adds 10
// to the bytes it copies. A test can therefore read the number of stages either from the log or
// from the pixels. Switches in g_log make the factory, Open or Convert fail on demand.
struct ConversionLog {
    std::vector<HXStreamInfoPtr> from;
    std::vector<HXStreamInfoPtr> to;
    int opens = 0;
    int closes = 0;
    int converts = 0;
    bool openWorks = true;
    bool convertWorks = true;
    bool refuse = false;
};

// Global because the factory is a free function with a fixed signature, so a test has no other way
// to hand it state.
ConversionLog g_log;

// Adds 10 to every pixel byte, so the number of stages a frame went through shows in its data.
class CountingConversion final : public HXFormatConversionStream {
public:
    bool Open() override {
        ++g_log.opens;
        return g_log.openWorks;
    }
    bool Close() override {
        ++g_log.closes;
        return true;
    }
    bool Convert(HXStreamBuffer& in, HXStreamBuffer& out, bool) override {
        // Counted before the checks, so a conversion that fails is counted too.
        ++g_log.converts;
        if (!g_log.convertWorks || in.Kind() != MRP_STREAM_VIDEO ||
            out.Kind() != MRP_STREAM_VIDEO) {
            return false;
        }
        auto& from = static_cast<HXPackedBitmap&>(in);
        auto& to = static_cast<HXPackedBitmap&>(out);
        // Two depths give images of different sizes. The smaller one bounds the loop, and output
        // bytes past it stay as they were.
        const uint32_t bytes = std::min(from.GetImageSize(), to.GetImageSize());
        for (uint32_t i = 0; i < bytes; ++i) {
            // The cast wraps at 256: a byte of 250 would become 4.
            to.GetBits()[i] = static_cast<uint8_t>(from.GetBits()[i] + 10);
        }
        return true;
    }
    bool CanConvert() const override { return true; }
};

class Stages : public ::testing::Test {
protected:
    // Runs after the source member is built and before the test body. Without it, a switch such as
    // openWorks left false by one test would make the next one fail.
    void SetUp() override { g_log = ConversionLog{}; }

    HXStreamBuffers Read(int32_t frame, const MRPSTREAMINFO* wanted, bool expectOk = true) {
        HXStreamBuffers out{};
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(source.ReadFrame(HXWantedStreams{wanted, nullptr}, out, frame, -1, false),
                  expectOk);
        return out;
    }

    FakeVideoSource source{nullptr, 0};
};

// The cast is unchecked: the buffer must be a non-null video buffer.
uint8_t FirstPixel(HXStreamBuffer* buffer) {
    return static_cast<HXPackedBitmap*>(buffer)->GetBits()[0];
}

TEST_F(Stages, OnlyTheIndependentFramesFlagDifferingGivesTwoStages) {
    HXStreamInfoPtr wanted = source.CopyStreamInfo(0);
    wanted->independentFrames = 0;
    ASSERT_TRUE(source.OpenStream(0, wanted.get()));

    ASSERT_EQ(g_log.from.size(), 2u);
    EXPECT_EQ(g_log.opens, 2);
    // First stage: native to the wanted format in the native dependency.
    EXPECT_EQ(g_log.from[0]->independentFrames, 1u);
    EXPECT_EQ(g_log.to[0]->independentFrames, 1u);
    // The flag is the only difference, so the wanted format with the native flag equals the native
    // format. The stage is expected even though it leaves the format as it was.
    EXPECT_TRUE(StreamInfoEqual(g_log.to[0].get(), source.GetStreamInfo(0)));
    // Second stage: from that intermediate to what was asked for.
    EXPECT_EQ(g_log.from[1]->independentFrames, 1u);
    EXPECT_EQ(g_log.to[1]->independentFrames, 0u);

    HXStreamBuffers out = Read(4, wanted.get());
    EXPECT_NE(out[0], source.OwnBuffer(0));
    // Frame 4 carries the value 4 and each stage adds 10: 4 + 10 + 10 = 24.
    EXPECT_EQ(FirstPixel(out[0]), 24) << "frame 4 through two stages";

    ASSERT_TRUE(source.CloseStream(0, wanted.get()));
    EXPECT_EQ(g_log.closes, 2);
    EXPECT_TRUE(source.GetIdleEvent().IsSet());
}

TEST_F(Stages, ADifferentFormatWithTheSameFlagGivesOneStage) {
    // The flag is not set here: the single stage relies on MakeVideoStreamInfo giving the same
    // independentFrames value as the native format.
    HXStreamInfoPtr wanted = MakeVideoStreamInfo(MakeImageHeader(4, 2, 24));
    ASSERT_TRUE(source.OpenStream(0, wanted.get()));
    ASSERT_EQ(g_log.from.size(), 1u);
    EXPECT_TRUE(StreamInfoEqual(g_log.from[0].get(), source.GetStreamInfo(0)));
    EXPECT_EQ(StreamInfoImageHeader(g_log.to[0].get())->biBitCount, 24);

    HXStreamBuffers out = Read(2, wanted.get());
    ASSERT_NE(out[0], nullptr);
    EXPECT_EQ(static_cast<HXPackedBitmap*>(out[0])->BitCount(), 24);
    // One stage: 2 + 10 = 12.
    EXPECT_EQ(FirstPixel(out[0]), 12);
    // Stages are made once per open, not per frame.
    Read(3, wanted.get());
    EXPECT_EQ(g_log.from.size(), 1u);
    EXPECT_EQ(g_log.converts, 2);
    ASSERT_TRUE(source.CloseStream(0, wanted.get()));
    EXPECT_EQ(g_log.closes, 1);
}

TEST_F(Stages, AConversionThatCannotOpenFailsTheOpenWithoutCounting) {
    HXStreamInfoPtr wanted = source.CopyStreamInfo(0);
    wanted->independentFrames = 0;
    // The factory still makes a stage, but its Open fails. In the next test the factory makes
    // none.
    g_log.openWorks = false;
    EXPECT_FALSE(source.OpenStream(0, wanted.get()));
    EXPECT_EQ(source.GetOpenCount(0), 0);
    EXPECT_TRUE(source.GetIdleEvent().IsSet());
    // A failed open leaves nothing to close, so a caller must not pair it with a close.
    EXPECT_FALSE(source.CloseStream(0, wanted.get()));
}

TEST_F(Stages, NoConverterAtAllFailsTheOpen) {
    g_log.refuse = true;
    HXStreamInfoPtr wanted = MakeVideoStreamInfo(MakeImageHeader(4, 2, 24));
    EXPECT_FALSE(source.OpenStream(0, wanted.get()));
    EXPECT_EQ(source.GetOpenCount(0), 0);
    EXPECT_TRUE(source.GetIdleEvent().IsSet());
}

TEST_F(Stages, AFailedConversionFailsTheRead) {
    HXStreamInfoPtr wanted = MakeVideoStreamInfo(MakeImageHeader(4, 2, 24));
    ASSERT_TRUE(source.OpenStream(0, wanted.get()));
    // Switched off only after the open, so the stage exists and just its Convert fails.
    g_log.convertWorks = false;
    Read(1, wanted.get(), false);
    // A failed read does not close the stream; the caller still has to.
    ASSERT_TRUE(source.CloseStream(0, wanted.get()));
}

TEST_F(Stages, AReopenedStreamTakesTheNewFormat) {
    HXStreamInfoPtr deep = MakeVideoStreamInfo(MakeImageHeader(4, 2, 24));
    ASSERT_TRUE(source.OpenStream(0, deep.get()));
    ASSERT_TRUE(source.CloseStream(0, deep.get()));
    HXStreamInfoPtr native = source.CopyStreamInfo(0);
    ASSERT_TRUE(source.OpenStream(0, native.get()));
    HXStreamBuffers out = Read(5, native.get());
    // With no conversion needed, the source hands out its own buffer directly.
    EXPECT_EQ(out[0], source.OwnBuffer(0));
    // A stage left over from the 24-bit open would have made this 15.
    EXPECT_EQ(FirstPixel(out[0]), 5);
    ASSERT_TRUE(source.CloseStream(0, native.get()));
}

} // namespace

// Stands outside the unnamed namespace because it needs external linkage to take the library
// function's place.
std::unique_ptr<HXFormatConversionStream> CreateConversionStream(const MRPSTREAMINFO* from,
                                                                 const MRPSTREAMINFO* to) {
    // The null checks come before the kinds are compared. A refused request returns before
    // logging, so the log lists only stages that were made.
    if (g_log.refuse || from == nullptr || to == nullptr || from->kind != to->kind) {
        return nullptr;
    }
    g_log.from.push_back(CopyStreamInfo(from));
    g_log.to.push_back(CopyStreamInfo(to));
    return std::make_unique<CountingConversion>();
}
