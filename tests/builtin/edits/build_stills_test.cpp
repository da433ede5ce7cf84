// Frames of a movie built from stills of its own size and depth are the stills exactly: rows
// with padding, a top-down file, and 8-bit stills that each bring their own colour table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HXBuildFromStills.h"
#include "HXPackedBitmap.h"
#include "HXStreamBuffer.h"
#include "HXUserInterface.h"
#include "HXVideoSourceManager.h"

namespace {

const std::string kImages = std::string(MIRASTEL_CORPUS_DIR) + "/images/";

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frame as red, green, blue rows from the top down, like the corpus references.
std::vector<uint8_t> TopDownRgb(const HXPackedBitmap& frame) {
    const int32_t width = frame.Width();
    const int32_t height = std::abs(frame.Height());
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y) {
        const int32_t row = frame.Height() > 0 ? height - 1 - y : y;
        const uint8_t* bits =
            frame.GetBits() + static_cast<std::size_t>(row) * frame.GetRowStride();
        for (int32_t x = 0; x < width; ++x) {
            if (frame.BitCount() == 8) {
                const MRPRGBQUAD& colour = frame.GetColours()[bits[x]];
                rgb.insert(rgb.end(), {colour.rgbRed, colour.rgbGreen, colour.rgbBlue});
            } else {
                const uint8_t* pixel = bits + x * 3;
                rgb.insert(rgb.end(), {pixel[2], pixel[1], pixel[0]});
            }
        }
    }
    return rgb;
}

TEST(BuildFromStills, FramesOfTheMovieSizeAreTheirStills) {
    const std::vector<std::vector<std::string>> movies = {
        // 17 pixels of 24 bits leave a byte of padding in every row.
        {"im_bmp-v5-24_17x9_grad.bmp", "pil_pcx-24_17x9_grad.pcx",
         "pil_tga-24-topleft_17x9_grad.tga"},
        {"im_bmp3-8_64x48_256c.bmp", "ff_bmp-8pal_64x48_c16.bmp", "im_pcx-8_64x48_256c.pcx",
         "im_tga-8cmap_64x48_256c.tga"},
    };
    for (const std::vector<std::string>& stills : movies) {
        std::vector<std::string> files;
        for (const std::string& still : stills) {
            files.push_back(kImages + still);
        }
        HXScriptedUserInterface ui;
        HXVideoSourceManager manager{ui};
        int built = -1;
        ASSERT_TRUE(
            BuildFromStills(manager, files, HXStillsPace::FramesPerSecond(10), built, "Build"));
        const MRPSTREAMINFO* info = manager.GetStreamInfo(built, 0);
        ASSERT_TRUE(manager.OpenStream(built, 0, info));
        HXWantedStreams wanted{info, nullptr};
        for (std::size_t f = 0; f < files.size(); ++f) {
            SCOPED_TRACE(files[f]);
            HXStreamBuffers out{};
            ASSERT_TRUE(manager.ReadFrame(built, wanted, out, static_cast<int32_t>(f), -1, false));
            ASSERT_NE(out[0], nullptr);
            const auto& frame = static_cast<const HXPackedBitmap&>(*out[0]);
            EXPECT_EQ(TopDownRgb(frame), ReadAll(files[f].substr(0, files[f].size() - 4) + ".rgb"));
        }
        EXPECT_TRUE(manager.CloseStream(built, 0, info));
    }
}

} // namespace
