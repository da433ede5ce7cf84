/*
 * Runs the motion-JPEG decoding stream against a picture that libavcodec encodes on the spot.
 * SetUp encodes the picture, opens a conversion stream from MJPG to 24 bits and makes one frame
 * for each side; a test then calls Load to put coded bytes in the input frame and Convert to
 * decode them. The fixture is rebuilt for each test, so damage done to a frame does not carry
 * over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "HXAvOwners.h"
#include "HXFormatConversionStream.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"

namespace {

// Packs the first character into the lowest byte, so 'M', 'J', 'P', 'G' gives 0x47504A4D. The
// casts to uint8_t keep a negative char from spreading its sign into the higher bytes.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

constexpr int kWidth = 32;
constexpr int kHeight = 16;

// One motion-JPEG picture, dark in its top half and light in its bottom half, encoded here
// with libavcodec so the test needs no binary fixture.
std::vector<uint8_t> EncodeTwoToneJpeg() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (codec == nullptr) {
        return {};
    }
    HXAvCodecContextPtr context(avcodec_alloc_context3(codec));
    context->width = kWidth;
    context->height = kHeight;
    context->pix_fmt = AV_PIX_FMT_YUVJ420P;
    context->time_base = AVRational{1, 10};
    context->flags |= AV_CODEC_FLAG_QSCALE;
    // Fixed-quantiser mode reads the quality in lambda units, hence the factor; a low quantiser of
    // 2 keeps the decoded tones close to 50 and 200.
    context->global_quality = FF_QP2LAMBDA * 2;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        return {};
    }
    HXAvFramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUVJ420P;
    frame->width = kWidth;
    frame->height = kHeight;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        return {};
    }
    for (int y = 0; y < kHeight; ++y) {
        std::memset(frame->data[0] + y * frame->linesize[0], y < kHeight / 2 ? 50 : 200, kWidth);
    }
    // 4:2:0 chroma has half the width and height, here 16 by 8. The neutral value 128 makes the
    // picture grey, so blue, green and red all decode to the luma.
    for (int y = 0; y < kHeight / 2; ++y) {
        std::memset(frame->data[1] + y * frame->linesize[1], 128, kWidth / 2);
        std::memset(frame->data[2] + y * frame->linesize[2], 128, kWidth / 2);
    }
    frame->pts = 0;
    HXAvPacketPtr packet(av_packet_alloc());
    if (avcodec_send_frame(context.get(), frame.get()) < 0 ||
        avcodec_receive_packet(context.get(), packet.get()) < 0) {
        return {};
    }
    // Copied out, because the packet frees its data when it goes out of scope.
    return {packet->data, packet->data + packet->size};
}

class AvcodecDecompressorTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_jpeg = EncodeTwoToneJpeg();
        ASSERT_FALSE(m_jpeg.empty());
        MRPBITMAPINFOHEADER from = MakeImageHeader(kWidth, kHeight, 24, FourCC('M', 'J', 'P', 'G'));
        // The coded size becomes the input frame's image size, so the frame has room for the JPEG;
        // the check at the end of SetUp confirms it before Load copies unchecked.
        from.biSizeImage = static_cast<uint32_t>(m_jpeg.size());
        m_fromInfo = MakeVideoStreamInfo(from, nullptr, 0, 0);
        m_toInfo = MakeVideoStreamInfo(MakeImageHeader(kWidth, kHeight, 24), nullptr, 0, 0);
        m_stream = CreateConversionStream(m_fromInfo.get(), m_toInfo.get());
        ASSERT_NE(m_stream, nullptr);
        ASSERT_TRUE(m_stream->CanConvert());
        ASSERT_TRUE(m_stream->Open());
        m_in = std::make_unique<HXPackedBitmap>(m_fromInfo.get());
        m_out = std::make_unique<HXPackedBitmap>(m_toInfo.get());
        ASSERT_GE(m_in->GetPixelCapacity(), m_jpeg.size());
    }

    void Load(const std::vector<uint8_t>& data) {
        std::memcpy(m_in->GetBits(), data.data(), data.size());
        m_in->GetHeader()->biSizeImage = static_cast<uint32_t>(data.size());
    }

    std::vector<uint8_t> m_jpeg;
    HXStreamInfoPtr m_fromInfo;
    HXStreamInfoPtr m_toInfo;
    std::unique_ptr<HXFormatConversionStream> m_stream;
    std::unique_ptr<HXPackedBitmap> m_in;
    std::unique_ptr<HXPackedBitmap> m_out;
};

TEST_F(AvcodecDecompressorTest, FourCCFrameDecodesToBottomUpBgr) {
    Load(m_jpeg);
    ASSERT_TRUE(m_stream->Convert(*m_in, *m_out, false));
    const uint32_t stride = m_out->GetRowStride();
    for (int row = 0; row < kHeight; ++row) {
        // Stored rows run bottom-up: the first stored rows are the light bottom of the picture.
        const int expected = row < kHeight / 2 ? 200 : 50;
        for (int x = 0; x < kWidth * 3; ++x) {
            // JPEG is lossy, so a few levels of error are allowed. The tones meet at row 8, on the
            // border of an 8 by 8 block, so no block mixes them.
            ASSERT_NEAR(m_out->GetBits()[row * stride + x], expected, 4) << row << "," << x;
        }
    }
}

TEST_F(AvcodecDecompressorTest, HurriedFrameKeepsThePreviousPicture) {
    Load(m_jpeg);
    ASSERT_TRUE(m_stream->Convert(*m_in, *m_out, false));
    const std::vector<uint8_t> shown(m_out->GetBits(), m_out->GetBits() + m_out->GetImageSize());
    // The 7s stand in for the picture: had the hurried call drawn, byte 0 would be about 200.
    std::memset(m_out->GetBits(), 7, m_out->GetImageSize());
    ASSERT_TRUE(m_stream->Convert(*m_in, *m_out, true));
    EXPECT_EQ(m_out->GetBits()[0], 7);
    ASSERT_TRUE(m_stream->Convert(*m_in, *m_out, false));
    EXPECT_EQ(std::vector<uint8_t>(m_out->GetBits(), m_out->GetBits() + m_out->GetImageSize()),
              shown);
}

TEST_F(AvcodecDecompressorTest, DamagedDataFailsOrDecodesWithinTheFrame) {
    // Garbage without any picture marker does not decode.
    std::vector<uint8_t> garbage(m_jpeg.size());
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        // A 0xFF comes up at i = 8, but the next byte is 0x1E and not the 0xD8 of a start-of-image
        // marker.
        garbage[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    Load(garbage);
    EXPECT_FALSE(m_stream->Convert(*m_in, *m_out, false));
    // A picture cut short: the decoder may conceal or refuse; either way it stays in bounds.
    std::vector<uint8_t> cut(m_jpeg.begin(), m_jpeg.begin() + m_jpeg.size() / 2);
    Load(cut);
    (void)m_stream->Convert(*m_in, *m_out, false);
    // An image size beyond the frame's room is refused before decoding.
    m_in->GetHeader()->biSizeImage = static_cast<uint32_t>(m_in->GetPixelCapacity() + 16);
    EXPECT_FALSE(m_stream->Convert(*m_in, *m_out, false));
}

TEST(AvcodecHandlerTest, EightBitTargetsNeedAPalettizedSource) {
    auto from = MakeVideoStreamInfo(MakeImageHeader(16, 16, 24, FourCC('M', 'J', 'P', 'G')));
    auto to = MakeVideoStreamInfo(MakeImageHeader(16, 16, 8));
    auto stream = CreateConversionStream(from.get(), to.get());
    ASSERT_NE(stream, nullptr);
    // The factory still returns a stream; the refusal comes from CanConvert.
    EXPECT_FALSE(stream->CanConvert());
}

} // namespace
