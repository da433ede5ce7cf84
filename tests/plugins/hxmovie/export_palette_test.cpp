// 8-bit pictures written by the AVI export come back through the import as 8-bit pictures
// with the same colour table and the same indices, so a saved palette movie keeps its depth.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "movie_plugin_host.h"
#include "mrprowstride.h"

extern "C" {
#include <libavformat/avformat.h>
}

using namespace hxmovie_test;

namespace {

// Builds an 8-bit movie in memory, writes it through the AVI export and compares what the import
// gives back. Colour and Index compute each expected value from its position, so the writer and
// the checks need no stored reference. WritePaletteMovie plays the host in the order the plug-in
// is driven: ask for the format, open, write the frames, close. VideoCodecName then looks at the
// file with libavformat directly, while HostMovie reads it back through the plug-in.
constexpr int32_t kAvi = 0;
// Odd width: the rows of the host's frames are padded, the file's rows are not.
constexpr int32_t kWidth = 13;
constexpr int32_t kHeight = 7;
// Two frames share the first colour table and the last has its own, so the movie holds both an
// unchanged table and a changed one.
constexpr int32_t kFrames = 3;

// Handed to the plug-in through a cast to MRPFILTEROPTIONS, so the order and width of the fields
// are part of the interface; size comes first and holds sizeof(AviOptions).
struct AviOptions {
    uint32_t size;
    uint32_t codec;
    uint32_t quality;
};

size_t Stride() {
    return MRPRowStride(kWidth, 8);
}

// The last frame has a colour table of its own: a palette change inside the movie.
MRPRGBQUAD Colour(uint32_t i, int32_t frame = 0) {
    // The bytes wrap at 256: entry 100 is 155, 188, 62 in frames 0 and 1, and 155, 228, 62 in
    // frame 2. The first byte is different for each entry, so a shifted or swapped table cannot
    // compare equal.
    const uint32_t shift = frame == kFrames - 1 ? 40u : 0u;
    return MRPRGBQUAD{static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7 + shift),
                      static_cast<uint8_t>(i ^ 0x5A), 0};
}

uint8_t Index(int32_t frame, int32_t row, int32_t x) {
    // Frame, row and column move the index by 91, 13 and 3, so a wrong frame, a slipped row or a
    // shifted column shows up. The sum wraps at 256: frame 2, row 6, x 12 gives 182 + 78 + 36 =
    // 296, stored as 40.
    return static_cast<uint8_t>(frame * 91 + row * kWidth + x * 3);
}

MRPBITMAPINFOHEADER Header() {
    MRPBITMAPINFOHEADER header{};
    header.biSize = sizeof(MRPBITMAPINFOHEADER);
    header.biWidth = kWidth;
    // A positive height means bottom-up rows, which is why row 0 is the bottom one in both the
    // writer and the checks.
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = MRP_BI_RGB;
    header.biSizeImage = static_cast<uint32_t>(Stride() * kHeight);
    header.biClrUsed = 256;
    return header;
}

// Writes kFrames 8-bit frames (bottom-up rows, row 0 the bottom one) through the export.
bool WritePaletteMovie(MoviePlugin& plugin, uint32_t codec, const std::string& path) {
    MRPVIDEOSTREAMINFO video{};
    video.kind = MRP_STREAM_VIDEO;
    video.size = sizeof(MRPVIDEOSTREAMINFO) - 8u;
    video.header = Header();
    for (uint32_t i = 0; i < 256; ++i) {
        video.colours[i] = Colour(i);
    }
    MRPSTREAMINFO* descriptions[2] = {reinterpret_cast<MRPSTREAMINFO*>(&video), nullptr};
    // The filter may rewrite the description it is given. A change away from 8 bits counts as
    // failure here, since the frames below are built as 8-bit blocks.
    if (!MRP_BOOL16_OK(plugin.GetPreferredExportFormat(descriptions, kAvi)) ||
        video.header.biBitCount != 8) {
        return false;
    }
    // A frame lasts 100000 microseconds, which makes 10 frames a second, and the movie has one
    // stream.
    MRPMOVIEINFO movie{sizeof(MRPMOVIEINFO), kFrames, 100000, 1};
    AviOptions options{sizeof(AviOptions), codec, 75};
    const MRPHANDLE handle = plugin.OpenExport(path.c_str(), &movie, descriptions,
                                               reinterpret_cast<MRPFILTEROPTIONS*>(&options), kAvi);
    if (handle == MRP_INVALID_HANDLE) {
        return false;
    }
    // Each block is laid out as header, 256 colours of four bytes, then the padded rows.
    const size_t pixelsAt = sizeof(MRPBITMAPINFOHEADER) + 256u * 4u;
    std::vector<uint8_t> block(pixelsAt + Stride() * kHeight);
    const MRPBITMAPINFOHEADER header = Header();
    std::memcpy(block.data(), &header, sizeof(header));
    std::memcpy(block.data() + sizeof(header), video.colours, sizeof(video.colours));
    bool ok = true;
    for (int32_t frame = 0; frame < kFrames && ok; ++frame) {
        // The table inside the block is rewritten for each frame; for the last one it no longer
        // matches the table in the stream description, which is how the palette change reaches the
        // export.
        auto* table = reinterpret_cast<MRPRGBQUAD*>(block.data() + sizeof(header));
        for (uint32_t i = 0; i < 256; ++i) {
            table[i] = Colour(i, frame);
        }
        for (int32_t row = 0; row < kHeight; ++row) {
            for (int32_t x = 0; x < kWidth; ++x) {
                block[pixelsAt + Stride() * static_cast<size_t>(row) + static_cast<size_t>(x)] =
                    Index(frame, row, x);
            }
        }
        // The record gives the pixels as an offset into the block, not as a pointer.
        MRPSTREAMDATA record{MRP_STREAM_VIDEO, pixelsAt, static_cast<uint32_t>(Stride() * kHeight),
                             block.data(), 0};
        MRPSTREAMDATA* records[1] = {&record};
        ok = MRP_BOOL16_OK(plugin.WriteData(handle, records, frame, kAvi));
    }
    // The close comes before the test of ok, so the handle is closed even when a write has failed.
    return MRP_BOOL16_OK(plugin.CloseExport(handle, kAvi)) && ok;
}

std::string VideoCodecName(const std::string& path) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        return {};
    }
    std::string name;
    // An empty name comes back when the file cannot be opened or probed, or when it holds anything
    // but one stream, so the caller's comparison fails in those cases too.
    if (avformat_find_stream_info(input, nullptr) >= 0 && input->nb_streams == 1) {
        const AVCodecParameters& parameters = *input->streams[0]->codecpar;
        name = std::string(avcodec_get_name(parameters.codec_id)) + "/" +
               (parameters.format == AV_PIX_FMT_PAL8 ? "pal8" : "other");
    }
    avformat_close_input(&input);
    return name;
}

TEST(ExportPalette, EightBitLosslessAndUncompressedKeepDepthPaletteAndIndices) {
    MoviePlugin plugin;
    for (uint32_t codec : {0u, 1u}) {
        SCOPED_TRACE(codec);
        const std::string path = TempPath("palette_" + std::to_string(codec) + ".avi");
        ASSERT_TRUE(WritePaletteMovie(plugin, codec, path)) << codec;
        // Both codec settings are expected to store 8-bit pictures as raw palette video, the
        // lossless one included.
        EXPECT_EQ(VideoCodecName(path), "rawvideo/pal8") << codec;
        HostMovie copy(plugin, path);
        ASSERT_TRUE(copy.IsOpen());
        ASSERT_EQ(copy.movie.frames, kFrames);
        ASSERT_EQ(copy.VideoStream(), 0);
        const MRPVIDEOSTREAMINFO& info = copy.VideoInfo();
        ASSERT_EQ(info.header.biBitCount, 8);
        for (uint32_t i = 0; i < 256; ++i) {
            const MRPRGBQUAD want = Colour(i);
            // The description carries the first frame's table. Three bytes are compared, which
            // leaves the fourth, unused byte of the entry free to differ.
            ASSERT_EQ(std::memcmp(&info.colours[i], &want, 3), 0) << "description colour " << i;
        }
        // In order, then backwards: a seek must find each frame's own colour table.
        for (int32_t step = 0; step < 2 * kFrames; ++step) {
            // With three frames the steps read 0, 1, 2, 2, 1, 0. Going from 2 back to 1 must bring
            // the earlier colour table back.
            const int32_t frame = step < kFrames ? step : 2 * kFrames - 1 - step;
            ASSERT_TRUE(copy.Read(frame, true, false));
            const HostBuffer& buffer = copy.buffers[0];
            const auto& header = *reinterpret_cast<const MRPBITMAPINFOHEADER*>(buffer.block.data());
            ASSERT_EQ(header.biBitCount, 8);
            const auto* colours =
                reinterpret_cast<const MRPRGBQUAD*>(buffer.block.data() + header.biSize);
            for (uint32_t i = 0; i < 256; ++i) {
                const MRPRGBQUAD want = Colour(i, frame);
                ASSERT_EQ(std::memcmp(&colours[i], &want, 3), 0)
                    << "frame " << frame << " colour " << i;
            }
            const uint8_t* pixels = buffer.block.data() + buffer.record.data;
            for (int32_t row = 0; row < kHeight; ++row) {
                for (int32_t x = 0; x < kWidth; ++x) {
                    ASSERT_EQ(pixels[Stride() * static_cast<size_t>(row) + static_cast<size_t>(x)],
                              Index(frame, row, x))
                        << "frame " << frame << " row " << row << " x " << x;
                }
            }
        }
        std::remove(path.c_str());
    }
}

TEST(ExportPalette, LossyCodecsStillTakeEightBitPictures) {
    MoviePlugin plugin;
    const std::string path = TempPath("palette_mjpeg.avi");
    // WritePaletteMovie also checks that the preferred format stays at 8 bits. That question is
    // put without the options block, so the answer is the same for MJPEG, and the pictures come
    // back with 24 bits.
    ASSERT_TRUE(WritePaletteMovie(plugin, 2u, path));
    HostMovie copy(plugin, path);
    ASSERT_TRUE(copy.IsOpen());
    EXPECT_EQ(copy.movie.frames, kFrames);
    EXPECT_EQ(copy.VideoInfo().header.biBitCount, 24);
    std::remove(path.c_str());
}

} // namespace
