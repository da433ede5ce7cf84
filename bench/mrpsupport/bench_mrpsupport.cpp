// The mrpsupport filters on 1920 x 1080 24-bit frames, one thread, beside memcpy of the same
// frame: Google Benchmark figures in bytes per second (frame bytes) and frames per second.
//
// With --raw NAME FRAMES WxH [TILE] the program instead reads raw bgr24 frames from FRAMES,
// filters each into a second frame and writes nothing, as `ffmpeg ... -f null -` does with
// the same file; bench/mrpsupport_vs_ffmpeg.sh times the two processes against each other.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "BitmapSpace/PackedBitmap.h"
#include "bench_frames.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::string TilePath() {
    static const std::string path = [] {
        // An odd-sized texture: 97 x 61, written once.
        mrpbench::Packed tile = mrpbench::MakeFrame(97, 61);
        const std::string file = "/tmp/mrpsupport-bench-tile.bmp";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const uint32_t size = 14 + tile.Count();
        const uint32_t words[3] = {size, 0, 54};
        out.write("BM", 2);
        out.write(reinterpret_cast<const char*>(words), sizeof words);
        out.write(reinterpret_cast<const char*>(tile.Data()), tile.Count());
        return file;
    }();
    return path;
}

void BM_Memcpy(benchmark::State& state) {
    mrpbench::Packed source = mrpbench::MakeFrame(kWidth, kHeight);
    mrpbench::Packed target = mrpbench::MakeFrame(kWidth, kHeight);
    for (auto _ : state) {
        std::memcpy(target.Data(), source.Data(), source.Count());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{source.Count()});
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Filter(benchmark::State& state, const char* name) {
    mrpbench::Packed source = mrpbench::MakeFrame(kWidth, kHeight);
    mrpbench::Packed target = mrpbench::MakeFrame(kWidth, kHeight);
    auto filter = mrpbench::MakeFilter(name, TilePath());
    filter->Apply(source, target); // warms the tiled cache of texture and watermark
    for (auto _ : state) {
        filter->Apply(source, target);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{source.Count()});
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, brightness, "brightness")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, contrast, "contrast")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, rgb, "rgb")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, texture, "texture")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, watermark, "watermark")->Unit(benchmark::kMillisecond);

// Raw frames in, nothing out.
int RunRaw(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s --raw NAME FRAMES WxH [TILE]\n", argv[0]);
        return 2;
    }
    int width = 0;
    int height = 0;
    if (std::sscanf(argv[4], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        return 2;
    }
    auto filter = mrpbench::MakeFilter(argv[2], argc > 5 ? argv[5] : "");
    if (!filter) {
        return 2;
    }
    // Every frame comes from the file: nothing to draw first.
    mrpbench::Packed source;
    BitmapSpace::CreatePacked(width, height, 24, source);
    mrpbench::Packed target;
    BitmapSpace::CreatePacked(width, height, 24, target);
    const auto rowWidth = static_cast<std::size_t>(BitmapSpace::RowWidth(width, 24));
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    std::FILE* frames = std::fopen(argv[3], "rb");
    if (frames == nullptr) {
        return 1;
    }
    unsigned char* rows = source.Data() + BitmapSpace::kInfoSize;
    long count = 0;
    for (bool more = true; more; ++count) {
        // The file's rows are top first; a packed frame's are bottom first.
        for (int y = height - 1; y >= 0 && more; --y) {
            more = std::fread(rows + static_cast<std::size_t>(y) * rowWidth, 1, rowBytes, frames) ==
                   rowBytes;
        }
        if (more) {
            filter->Apply(source, target);
        }
    }
    std::fclose(frames);
    return count > 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--raw") == 0) {
        return RunRaw(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
