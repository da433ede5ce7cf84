/*
 * Moves pictures and tables between files, frames and plain vectors so that tests can compare
 * them, and supplies reproducible frames and temporary folders. Frames are handled as 8-bit with a
 * colour table or else as 24-bit, with rows stored bottom-up and found through the row stride.
 */
#include "image_test_support.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include <unistd.h>

#include "HXStreamInfo.h"

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> FrameToRgb(const HXPackedBitmap& frame) {
    std::vector<uint8_t> rgb;
    const int32_t width = frame.Width();
    const int32_t height = frame.Height();
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    // Memory holds the bottom row first, so counting down yields the top row first.
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* row = frame.GetBits() + static_cast<std::size_t>(y) * frame.GetRowStride();
        for (int32_t x = 0; x < width; ++x) {
            if (frame.BitCount() == 8) {
                const MRPRGBQUAD& c = frame.GetColours()[row[x]];
                rgb.insert(rgb.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
            } else {
                // Stored order is blue, green, red, so the three bytes are swapped.
                rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            }
        }
    }
    return rgb;
}

std::unique_ptr<HXPackedBitmap> MakeNoiseFrame(int32_t width, int32_t height, uint16_t bits,
                                               uint32_t seed) {
    const MRPBITMAPINFOHEADER header = MakeImageHeader(width, height, bits);
    auto frame = std::make_unique<HXPackedBitmap>(&header, 0);
    std::mt19937 random(seed);
    // Runs as well as noise, so the run-length writers meet both.
    for (uint32_t i = 0; i < frame->GetImageSize(); ++i) {
        // Blocks of seven bytes repeat in threes: bytes 0 to 6 are constant, 7 to 20 random, 21 to
        // 27 constant again.
        frame->GetBits()[i] = (i / 7) % 3 == 0 ? 0xC5 : static_cast<uint8_t>(random());
    }
    if (bits == 8) {
        for (int i = 0; i < 256; ++i) {
            frame->GetColours()[i] =
                MRPRGBQUAD{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                           static_cast<uint8_t>(random()), 0};
        }
    }
    return frame;
}

bool SamePicture(const HXPackedBitmap& a, const HXPackedBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != b.BitCount()) {
        return false;
    }
    // Comparing pixel bytes only keeps differing row padding from counting: a 24-bit row 5 pixels
    // wide compares 15 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(a.Width()) * (a.BitCount() / 8);
    for (int32_t y = 0; y < a.Height(); ++y) {
        if (std::memcmp(a.GetBits() + y * a.GetRowStride(), b.GetBits() + y * b.GetRowStride(),
                        rowBytes) != 0) {
            return false;
        }
    }
    return a.BitCount() != 8 ||
           std::memcmp(a.GetColours(), b.GetColours(), 256 * sizeof(MRPRGBQUAD)) == 0;
}

std::vector<std::vector<std::string>> ReadTable(const std::filesystem::path& path,
                                                std::vector<std::string>& columns) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t')) {
            fields.push_back(field);
        }
        if (first) {
            columns = fields;
            first = false;
        } else if (!fields.empty()) {
            // Splitting drops an empty last field, so "a", tab, "b", tab gives two. Resizing to
            // the header's count restores it and makes every column index valid.
            fields.resize(columns.size());
            rows.push_back(fields);
        }
    }
    return rows;
}

ScratchFolder::ScratchFolder(const std::string& name) {
    // The process id keeps test processes running at the same time apart. Two objects with one
    // name in the same process share a folder, and the second empties it.
    m_path = std::filesystem::path(MIRASTEL_BINARY_DIR) / "test-scratch" /
             (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // A test may have taken away the owner's rights, which would block the removal. The error_code
    // overloads report failures without throwing, as an exception leaving a destructor would end
    // the program.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}
