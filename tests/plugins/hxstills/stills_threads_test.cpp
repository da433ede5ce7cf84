// A still series saved through the plug-in adapter in this process, with the frames written on
// the shared pool's threads: every file in place, in order, each of its own frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "HXFilterDLL.h"
#include "HXPackedBitmap.h"
#include "HXPluginExportFilter.h"
#include "HXStreamInfo.h"
#include "HXThreadPool.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, which then fails the signature check in the
// test instead of throwing.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StillSeriesThreads, FramesWrittenOnThePoolArePlacedInOrder) {
    const fs::path library = fs::path(MIRASTEL_BINARY_DIR) / "bin" / "filters" / "hxstills.so";
    if (!fs::exists(library)) {
        GTEST_SKIP() << "the still-image plug-in is not built";
    }
    // Set before the filter exists, so that several threads are there when the first frame is
    // written.
    HXThreadPool::Shared().SetThreads(4);
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("stills-threads-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    {
        // Export 0 is PNG.
        HXPluginExportFilter filter(std::make_shared<HXFilterDLL>(library.string()), 0);
        ASSERT_TRUE(filter.IsValid());
        ASSERT_TRUE(filter.WritesNumberedFiles());
        filter.SetFile((folder / "walk.png").string(), false);
        // Eleven frames are more than the four threads can take at once, and they carry the
        // numbering from 09 to 10.
        constexpr int32_t kFrames = 11;
        const MRPMOVIEINFO movie{sizeof(MRPMOVIEINFO), kFrames, 100000, 1};
        // At 24 bits, 33 pixels take 99 bytes, which is not a multiple of four, so row padding
        // handled wrongly has a chance to show.
        HXStreamInfoPtr info = MakeVideoStreamInfo(MakeImageHeader(33, 21, 24));
        // The null second entry means that the series has no sound stream.
        MRPSTREAMINFO* streams[2] = {info.get(), nullptr};
        ASSERT_TRUE(filter.GetPreferredFormat(streams));
        ASSERT_TRUE(filter.Open(movie, streams));
        HXPackedBitmap frame(info.get());
        std::unique_ptr<MRPSTREAMDATA> record = frame.CreateStreamData();
        // The fill value 20 * i runs from 0 to 200, so it fits a byte and differs for each frame.
        // The buffer is overwritten as soon as WriteData returns, so a delayed write that still
        // read from it would store a later frame's shade.
        for (int32_t i = 0; i < kFrames; ++i) {
            // One buffer for every frame, as the host reuses it.
            std::fill_n(frame.GetBits(), frame.GetImageSize(), static_cast<uint8_t>(20 * i));
            frame.PrepareStreamData(*record);
            MRPSTREAMDATA* data[2] = {record.get(), nullptr};
            ASSERT_TRUE(filter.WriteData(data, i)) << i;
        }
        // The files are read only after Close has succeeded, because until then frames may still
        // be on their way through the pool.
        ASSERT_TRUE(filter.Close());
        std::string previous;
        for (int32_t i = 0; i < kFrames; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "walk%02d.png", i);
            const std::string bytes = ReadBytes(folder / name);
            // These are the first four bytes of the PNG signature. The hex escape ends before the
            // P, which is not a hexadecimal digit.
            ASSERT_TRUE(bytes.starts_with("\x89PNG")) << name;
            // Only neighbours are compared. The first file is compared with an empty string, which
            // the signature check has already ruled out.
            EXPECT_NE(bytes, previous) << name;
            previous = bytes;
        }
        int files = 0;
        // Everything in the folder is counted, so a leftover temporary file fails the test as well
        // as a missing frame.
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
            ++files;
        }
        EXPECT_EQ(files, kFrames);
    }
    // The filter was destroyed at the end of the block above, before its output folder is removed.
    // The error code keeps a failed cleanup from throwing.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
