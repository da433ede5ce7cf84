// The conversion streams as a source's stages use them: a run-length source read as 24-bit
// frames passes through a decoding stage and a stage that only changes the dependency flag.
#include <gtest/gtest.h>

#include <cstring>

#include "HXPackedBitmap.h"
#include "HXSoundBuffer.h"
#include "HXVideoSource.h"

namespace {

// A two-frame movie held in memory. It fills its own buffers with source data and leaves the
// conversion into the wanted format to the base class.
class RleSource final : public HXVideoSource {
public:
    RleSource() : HXVideoSource(nullptr, 0) {
        std::vector<MRPRGBQUAD> colours(256);
        colours[1] = MRPRGBQUAD{10, 20, 30, 0};
        colours[2] = MRPRGBQUAD{40, 50, 60, 0};
        MRPBITMAPINFOHEADER header = MakeImageHeader(4, 2, 8, MRP_BI_RLE8);
        // The size of a compressed image does not follow from its width and height, so it is
        // stated here. 64 bytes leave ample room for the 8-byte streams of ReadFrame.
        header.biSizeImage = 64;
        // The order of these two calls makes video stream 0 and sound stream 1. The buffers below
        // and the slots of wanted and out rely on those numbers.
        AddStreamInfo(MakeVideoStreamInfo(header, colours.data(), 256, 0));
        AddStreamInfo(MakeSoundStreamInfo(MakePcmFormat(22050, 1, 8), 1470));
        m_frame = std::make_unique<HXPackedBitmap>(GetStreamInfo(0));
        m_sound = std::make_unique<HXSoundBuffer>(GetStreamInfo(1));
        m_movieInfo.frames = 2;
    }

    bool IsValid() const override { return true; }
    // The comma expression stores the answer and then yields true; the two methods below use the
    // same form.
    bool GetKeyFrame(int32_t frame, int32_t& key) override { return (key = frame, true); }
    bool GetFirstFrame(int, int32_t& frame) override { return (frame = 0, true); }
    bool GetLastFrame(int, int32_t& frame) override { return (frame = 1, true); }
    bool Refresh() override { return true; }

    // Frame 0 paints both rows; frame 1 only changes the first pixel of the top row.
    bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) override {
        // Rows run from the bottom up: four pixels of colour 1, end of line, four of colour 2, end
        // of picture. The delta below moves 0 right and 1 up, sets one pixel to colour 1 and ends.
        // Both are 8 bytes long, which lets sizeof key serve for either.
        static const uint8_t key[] = {4, 1, 0, 0, 4, 2, 0, 1};
        static const uint8_t delta[] = {0, 2, 0, 1, 1, 1, 0, 1};
        const uint8_t* data = frame == 0 ? key : delta;
        std::memcpy(m_frame->GetBits(), data, sizeof key);
        // The header must give the length of this stream, not the 64 bytes reserved for it.
        m_frame->GetHeader()->biSizeImage = sizeof key;
        m_sound->Clear();
        // A stream that was not asked for gets a null slot. The buffers have to be in `out` before
        // the base class is called, since it takes them from there and puts the converted ones in
        // their place.
        out = {wanted[0] != nullptr ? m_frame.get() : nullptr,
               wanted[1] != nullptr ? m_sound.get() : nullptr};
        return HXVideoSource::ReadFrame(wanted, out, frame, reserved, skip);
    }

private:
    // The source owns both buffers and `out` carries plain pointers, so they last no longer than
    // the source and their contents are overwritten by the next ReadFrame.
    std::unique_ptr<HXPackedBitmap> m_frame;
    std::unique_ptr<HXSoundBuffer> m_sound;
};

TEST(SourceStagesTest, RunLengthStreamReadAsIndependent24BitFrames) {
    RleSource source;
    HXStreamInfoPtr wanted = MakeVideoStreamInfo(MakeImageHeader(4, 2, 24));
    ASSERT_TRUE(source.OpenStream(0, wanted.get()));
    HXStreamBuffers out{};
    ASSERT_TRUE(source.ReadFrame({wanted.get(), nullptr}, out, 0, -1, false));
    auto* frame = static_cast<HXPackedBitmap*>(out[0]);
    ASSERT_NE(frame, nullptr);
    // The source's own buffer is 8-bit, so a depth of 24 shows that the frame came out of the
    // conversion stages.
    ASSERT_EQ(frame->BitCount(), 24);
    EXPECT_EQ(frame->GetBits()[0], 10);  // bottom row: colour 1
    EXPECT_EQ(frame->GetBits()[12], 40); // top row: colour 2

    // The delta frame keeps what the stage's own frame held and changes one pixel.
    ASSERT_TRUE(source.ReadFrame({wanted.get(), nullptr}, out, 1, -1, false));
    // The pointer is fetched again because each ReadFrame fills `out` anew.
    frame = static_cast<HXPackedBitmap*>(out[0]);
    EXPECT_EQ(frame->GetBits()[12], 10);
    // Rows are 4 x 3 = 12 bytes, so byte 15 is the second pixel of the top row. The delta did not
    // touch it, and it still has colour 2 from frame 0, which is why the frames have to be read in
    // order.
    EXPECT_EQ(frame->GetBits()[15], 40);
    EXPECT_EQ(frame->GetBits()[0], 10);
    ASSERT_TRUE(source.CloseStream(0, wanted.get()));
    EXPECT_TRUE(source.GetIdleEvent().IsSet());
}

TEST(SourceStagesTest, SoundStreamReadInAnotherFormatAndImpossibleFormatsRefuseToOpen) {
    RleSource source;
    HXStreamInfoPtr stereo = MakeSoundStreamInfo(MakePcmFormat(44100, 2, 16), 2940);
    ASSERT_TRUE(source.OpenStream(1, stereo.get()));
    HXStreamBuffers out{};
    ASSERT_TRUE(source.ReadFrame({nullptr, stereo.get()}, out, 0, -1, false));
    auto* sound = static_cast<HXSoundBuffer*>(out[1]);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetFormat()->nChannels, 2);
    // 1470 bytes of mono 8-bit sound become about 11760 in the wanted format; the 5% allowance
    // covers what the resampler holds back on a first read.
    EXPECT_GT(sound->GetValidLength(), 1470u * 8 * 95 / 100);
    ASSERT_TRUE(source.CloseStream(1, stereo.get()));

    // The size is 2 x 2 where the source has 4 x 2, and no stage changes the size of a picture.
    HXStreamInfoPtr smaller = MakeVideoStreamInfo(MakeImageHeader(2, 2, 24));
    EXPECT_FALSE(source.OpenStream(0, smaller.get()));
    // A failed open must not count, or the stream would seem to be in use with nobody to close it.
    EXPECT_EQ(source.GetOpenCount(0), 0);
    EXPECT_TRUE(source.GetIdleEvent().IsSet());
}

} // namespace
