// Reading every frame of a 300-frame movie built from 640 x 480 stills of the movie's own size
// and depth, single thread: the still files are decoded each time, so this is what playing or
// saving such a movie costs per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "HXBuildFromStills.h"
#include "HXImageFile.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"
#include "HXUserInterface.h"
#include "HXVideoSourceManager.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int kFrames = 300;
// Ten different pictures, each used for thirty frames, keep the folder small.
constexpr int kPictures = 10;

// Writes the stills and removes them again.
class StillFolder {
public:
    // The process id and the depth are part of the folder's name, so the 8 and 24 bit benchmarks,
    // or two runs at once, do not delete each other's stills.
    explicit StillFolder(uint16_t bits)
        : m_dir(
              std::filesystem::temp_directory_path() /
              ("mirastel-bench-build-" + std::to_string(::getpid()) + "-" + std::to_string(bits))) {
        std::filesystem::create_directories(m_dir);
        // Header and 256 colours lie in one block because the bitmap is built from a pointer to
        // the header with the colours behind it. The same block serves both depths.
        std::vector<uint8_t> block(sizeof(MRPBITMAPINFOHEADER) + 256 * sizeof(MRPRGBQUAD), 0);
        const MRPBITMAPINFOHEADER header = MakeImageHeader(kWidth, kHeight, bits);
        std::memcpy(block.data(), &header, sizeof(header));
        auto* colours = reinterpret_cast<MRPRGBQUAD*>(block.data() + sizeof(header));
        for (int i = 0; i < 256; ++i) {
            colours[i] = MRPRGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                    static_cast<uint8_t>(i * 5), 0};
        }
        HXPackedBitmap still(reinterpret_cast<const MRPBITMAPINFOHEADER*>(block.data()), 256);
        for (int p = 0; p < kPictures; ++p) {
            for (uint32_t i = 0; i < still.GetImageSize(); ++i) {
                // The term p * 31 sets the pictures apart: modulo 256 the ten offsets all differ,
                // the last being 279 - 256 = 23.
                still.GetBits()[i] = static_cast<uint8_t>(i * 7 + i / 2048 + p * 31);
            }
            const std::string path = (m_dir / ("still" + std::to_string(p) + ".bmp")).string();
            // After one failed save the && skips the remaining ones, and Ok() reports the failure
            // to the benchmark.
            m_ok = m_ok && HXSaveImageFile(still, path, HXImageFileType::Bmp);
            m_pictures.push_back(path);
        }
        for (int f = 0; f < kFrames; ++f) {
            // Frames 0, 10, 20 and so on share picture 0. Neighbouring frames name different
            // files, so a frame cannot be served by the picture read just before it.
            files.push_back(m_pictures[static_cast<std::size_t>(f % kPictures)]);
        }
    }
    ~StillFolder() {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    bool Ok() const { return m_ok; }

    std::vector<std::string> files;

private:
    std::filesystem::path m_dir;
    std::vector<std::string> m_pictures;
    bool m_ok = true;
};

void ReadBuiltMovie(benchmark::State& state, uint16_t bits) {
    HXScriptedUserInterface ui;
    // Declared before the manager and so destroyed after it: the stills exist for as long as the
    // manager may read them.
    StillFolder folder(bits);
    HXVideoSourceManager manager{ui};
    int built = -1;
    if (!folder.Ok() || !BuildFromStills(manager, folder.files, HXStillsPace::FramesPerSecond(25),
                                         built, "Build")) {
        state.SkipWithError("could not build the movie");
        return;
    }
    const MRPSTREAMINFO* info = manager.GetStreamInfo(built, 0);
    if (!manager.OpenStream(built, 0, info)) {
        state.SkipWithError("could not open the video");
        return;
    }
    // The second entry is null, so video alone is requested and no sound is read.
    HXWantedStreams wanted{info, nullptr};
    for (auto _ : state) {
        // One iteration reads the whole movie, so the reported time is for 300 frames.
        for (int32_t f = 0; f < kFrames; ++f) {
            HXStreamBuffers out{};
            if (!manager.ReadFrame(built, wanted, out, f, -1, false)) {
                state.SkipWithError("a frame failed");
                break;
            }
            benchmark::DoNotOptimize(out[0]);
        }
    }
    // Closes what OpenStream opened, with the same source, stream index and info, while the
    // manager and the files still exist.
    manager.CloseStream(built, 0, info);
    // Counts frames as items, so the report also gives frames per second: ten iterations make 3000
    // items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}

void BM_ReadBuilt24(benchmark::State& state) {
    ReadBuiltMovie(state, 24);
}

void BM_ReadBuilt8(benchmark::State& state) {
    ReadBuiltMovie(state, 8);
}

} // namespace

BENCHMARK(BM_ReadBuilt24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBuilt8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
