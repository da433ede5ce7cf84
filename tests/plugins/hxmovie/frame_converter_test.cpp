// The conversion of decoded pictures into the host's frames at every width: the same pixels
// as swscale gives into rows padded as FFmpeg pads them, and not a byte written outside the
// host's frame, also where swscale's converters work in groups wider than what is left of a
// row (widths that are no multiple of 16, as 853, 854, 1080 or a portrait 360).
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "frame_converter.h"
#include "mrprowstride.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

using namespace hxmovie;

namespace {

// Checks HXFrameConverter pixel for pixel against a plain swscale conversion of the same synthetic
// picture. Each table entry gives a size and pixel format, from which a patterned frame is built
// and converted twice: once into tightly packed top-down rows for comparison, once into a
// bottom-up frame lying between two guard bands. The test then looks at the guards, the pixels and
// the row padding in turn. No movie file or ffmpeg command is involved.
struct WidthCase {
    int width;
    int height;
    AVPixelFormat format;
};

void PrintTo(const WidthCase& test, std::ostream* out) {
    *out << test.width << "x" << test.height << " " << av_get_pix_fmt_name(test.format);
}

// The widths differ in what remains after groups of 16 pixels: 1920 leaves nothing, 1080 leaves 8
// and 853 leaves 5, while 1 never fills a group. Size and format together must stay unique, since
// they form the test names.
const WidthCase kWidths[] = {
    {1920, 6, AV_PIX_FMT_YUV420P},     {1080, 6, AV_PIX_FMT_YUV420P}, {360, 8, AV_PIX_FMT_YUV420P},
    {853, 6, AV_PIX_FMT_YUV420P},      {854, 4, AV_PIX_FMT_YUV420P},  {424, 4, AV_PIX_FMT_YUV420P},
    {17, 3, AV_PIX_FMT_YUV420P},       {1, 1, AV_PIX_FMT_YUV420P},    {1080, 4, AV_PIX_FMT_YUV422P},
    {853, 3, AV_PIX_FMT_YUVJ422P},     {1080, 4, AV_PIX_FMT_NV12},    {853, 4, AV_PIX_FMT_YUV444P},
    {1080, 3, AV_PIX_FMT_YUV420P10LE},
};

// Returns null if the buffers cannot be allocated. The pattern fills each row to its full
// linesize, beyond the visible width, and differs by column, row and plane, so shifted or swapped
// data shows up.
HXAvFramePtr MakePicture(int width, int height, AVPixelFormat format) {
    HXAvFramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    // Format, width and height must be set first, because the plane sizes are computed from them.
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        return nullptr;
    }
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    for (int p = 0; p < 4 && frame->data[p] != nullptr; ++p) {
        // Chroma rows round up: a 4:2:0 picture 3 rows high has 2 chroma rows.
        const int rows = p == 0 ? height : AV_CEIL_RSHIFT(height, descriptor->log2_chroma_h);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < frame->linesize[p]; ++x) {
                // Low bytes only where a 10-bit sample's high byte would go out of range.
                const bool high = descriptor->comp[0].depth > 8 && (x & 1) == 1;
                frame->data[p][y * frame->linesize[p] + x] =
                    high ? static_cast<uint8_t>((x + y) & 3)
                         : static_cast<uint8_t>(x * 7 + y * 13 + p * 50);
            }
        }
    }
    return frame;
}

// Top-down BGR rows as swscale writes them into a frame FFmpeg allocates.
std::vector<uint8_t> Reference(const AVFrame& picture) {
    SwsContext* scaler = sws_getContext(
        picture.width, picture.height, static_cast<AVPixelFormat>(picture.format), picture.width,
        picture.height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    HXAvFramePtr bgr(av_frame_alloc());
    bgr->format = AV_PIX_FMT_BGR24;
    bgr->width = picture.width;
    bgr->height = picture.height;
    std::vector<uint8_t> rows;
    if (scaler != nullptr && av_frame_get_buffer(bgr.get(), 0) >= 0 &&
        sws_scale(scaler, picture.data, picture.linesize, 0, picture.height, bgr->data,
                  bgr->linesize) == picture.height) {
        for (int y = 0; y < picture.height; ++y) {
            // FFmpeg may pad its rows, so only width * 3 bytes of each are kept and the result has
            // no gaps.
            const uint8_t* row = bgr->data[0] + y * bgr->linesize[0];
            rows.insert(rows.end(), row, row + picture.width * 3);
        }
    }
    sws_freeContext(scaler);
    return rows;
}

constexpr size_t kGuard = 256;
// Not zero, so that zeros found in the row padding prove that the converter wrote them.
constexpr uint8_t kUntouched = 0xA5;

class ConverterWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ConverterWidth, EveryPixelAsSwscaleAndNothingOutsideTheFrame) {
    av_log_set_level(AV_LOG_ERROR);
    const WidthCase& test = GetParam();
    const HXAvFramePtr picture = MakePicture(test.width, test.height, test.format);
    ASSERT_TRUE(picture);
    const std::vector<uint8_t> expected = Reference(*picture);
    ASSERT_FALSE(expected.empty());
    HXFrameConverter converter(test.width, test.height, false);
    const size_t stride = MRPRowStride(test.width, 24);
    // The span given to the converter covers exactly these bytes; the guards lie outside it.
    const size_t bytes = stride * static_cast<size_t>(test.height);
    // Guard bands before and after the host's frame.
    std::vector<uint8_t> block(kGuard + bytes + kGuard, kUntouched);
    ASSERT_TRUE(converter.Convert(*picture, nullptr,
                                  std::span<uint8_t>(block.data() + kGuard, bytes), nullptr));
    for (size_t i = 0; i < kGuard; ++i) {
        ASSERT_EQ(block[i], kUntouched) << "byte " << kGuard - i << " before the frame";
        ASSERT_EQ(block[kGuard + bytes + i], kUntouched) << "byte " << i << " after the frame";
    }
    for (int y = 0; y < test.height; ++y) {
        // The host's frame is bottom-up: with 6 rows, picture row 0 is at stride * 5 and row 5 at
        // the start.
        const uint8_t* row =
            block.data() + kGuard + stride * static_cast<size_t>(test.height - 1 - y);
        const uint8_t* want = expected.data() + static_cast<size_t>(y) * test.width * 3;
        for (int x = 0; x < test.width; ++x) {
            ASSERT_EQ(std::memcmp(row + 3 * x, want + 3 * x, 3), 0)
                << "row " << y << ", column " << x;
        }
        for (size_t pad = static_cast<size_t>(test.width) * 3; pad < stride; ++pad) {
            ASSERT_EQ(row[pad], 0) << "row " << y << ", padding byte " << pad;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ConverterWidth, ::testing::ValuesIn(kWidths),
                         [](const auto& info) {
                             std::string name = std::to_string(info.param.width) + "x" +
                                                std::to_string(info.param.height) + "_" +
                                                av_get_pix_fmt_name(info.param.format);
                             return name;
                         });

} // namespace
