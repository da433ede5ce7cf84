// A frame given back after use is made again for the next still of its size, exactly as a new
// one would be: the same header, and the pixels its maker promises.
#include <gtest/gtest.h>

#include <cstring>

#include "HXImageFrame.h"

namespace {

bool AllZero(const uint8_t* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

TEST(ImageFrameReuseTest, AFrameGivenBackIsMadeAgainAsANewOne) {
    const std::unique_ptr<HXPackedBitmap> fresh =
        HXMakeTrueColourFrame(7, 5, HXFramePixels::Zeroed); // rows of 21 bytes padded to 24
    ASSERT_NE(fresh, nullptr);
    std::unique_ptr<HXPackedBitmap> used = HXMakeTrueColourFrame(7, 5, HXFramePixels::Zeroed);
    ASSERT_NE(used, nullptr);
    const void* block = used->GetHeader();
    std::memset(used->GetBits(), 0xAB, used->GetImageSize());
    used->GetHeader()->biXPelsPerMeter = 99;
    HXRecycleImageFrame(std::move(used));

    // Another block size (rows of 27 bytes padded to 28) is made anew and leaves the kept
    // frame for a later one.
    const std::unique_ptr<HXPackedBitmap> wider =
        HXMakeTrueColourFrame(9, 5, HXFramePixels::Zeroed);
    ASSERT_NE(wider, nullptr);
    EXPECT_NE(wider->GetHeader(), block);

    std::unique_ptr<HXPackedBitmap> zeroed = HXMakeTrueColourFrame(7, 5, HXFramePixels::Zeroed);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(zeroed->GetHeader(), block);
    EXPECT_EQ(std::memcmp(zeroed->GetHeader(), fresh->GetHeader(), sizeof(MRPBITMAPINFOHEADER)), 0);
    EXPECT_TRUE(AllZero(zeroed->GetBits(), zeroed->GetImageSize()));

    std::memset(zeroed->GetBits(), 0xAB, zeroed->GetImageSize());
    HXRecycleImageFrame(std::move(zeroed));
    const std::unique_ptr<HXPackedBitmap> padded =
        HXMakeTrueColourFrame(7, 5, HXFramePixels::PaddingZeroed);
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(padded->GetHeader(), block);
    for (int32_t row = 0; row < 5; ++row) {
        EXPECT_TRUE(AllZero(HXFrameRow(*padded, row) + 21, 3)) << "row " << row;
    }
}

} // namespace
