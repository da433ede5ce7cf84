// Frames per second of hxbmp24 reducing 24-bit frames to the Omni palette, one thread.
//
//   bench_hxbmp24 [benchmark flags]         run the benchmark
//   bench_hxbmp24 --write-frames <folder>   write the frames and the palette as raw RGB files,
//                                           for other tools to reduce the same pictures
//
// With HXBMP24_BENCH_FRAMES set to a folder, the frames are read from the files
// frames_<width>x<height>.rgb there (top-down RGB, kFramesPerSize frames) instead of being made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HXFilterDLL.h"
#include "HXPaletteFormat.h"
#include "HXPluginEditFilter.h"
#include "bench_frames.h"
#include "mrprowstride.h"

namespace {

constexpr int kFramesPerSize = 8;
constexpr BenchFrameSize kSizes[] = {{640, 480}, {1920, 1080}};

// A packed image: header, colour table, bottom-up rows padded to 4 bytes.
struct PackedImage {
    std::vector<uint8_t> bytes;

    MRPBITMAPINFOHEADER& Header() { return *reinterpret_cast<MRPBITMAPINFOHEADER*>(bytes.data()); }
};

// The table bytes exist for 8-bit images alone, and colours is read only then. resize zeroes the
// block, so a null colours leaves a black table, and the pixels start at zero. The height has to
// be positive, as it multiplies the row stride: 640 x 480 at 24 bits gives 1920 * 480 = 921600
// bytes of rows.
PackedImage MakeImage(const MRPBITMAPINFOHEADER& header, const MRPRGBQUAD* colours) {
    const std::size_t tableBytes = header.biBitCount == 8 ? 256 * sizeof(MRPRGBQUAD) : 0;
    const std::size_t rows = MRPRowStride(header.biWidth, header.biBitCount) * header.biHeight;
    PackedImage image;
    image.bytes.resize(sizeof(MRPBITMAPINFOHEADER) + tableBytes + rows);
    std::memcpy(image.bytes.data(), &header, sizeof header);
    if (tableBytes != 0 && colours != nullptr) {
        std::memcpy(image.bytes.data() + sizeof header, colours, tableBytes);
    }
    return image;
}

MRPBITMAPINFOHEADER TrueColourHeader(BenchFrameSize size) {
    MRPBITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = size.width;
    // A positive height means bottom-up rows, the order MakeSourceFrame writes.
    header.biHeight = size.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = static_cast<uint32_t>(MRPRowStride(size.width, 24) * size.height);
    return header;
}

std::string FramesFileName(BenchFrameSize size) {
    return "frames_" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".rgb";
}

// The frame from the folder named by HXBMP24_BENCH_FRAMES, else a made one; empty when the file
// is too short.
std::vector<uint8_t> SourceRgb(BenchFrameSize size, int frame) {
    const char* folder = std::getenv("HXBMP24_BENCH_FRAMES");
    if (folder == nullptr || *folder == '\0') {
        return MakeBenchFrame(size, frame);
    }
    const std::size_t bytes = static_cast<std::size_t>(size.width) * size.height * 3;
    std::vector<uint8_t> rgb(bytes);
    std::ifstream in(std::string(folder) + "/" + FramesFileName(size), std::ios::binary);
    // The frames lie back to back: frame 3 of 640 x 480 starts at byte 2764800. If the file did
    // not open, the stream stays failed and the read below leads to the empty vector, as for a
    // short file.
    in.seekg(static_cast<std::streamoff>(bytes * static_cast<std::size_t>(frame)));
    if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(bytes))) {
        return {};
    }
    return rgb;
}

PackedImage MakeSourceFrame(BenchFrameSize size, const std::vector<uint8_t>& rgb) {
    PackedImage image = MakeImage(TrueColourHeader(size), nullptr);
    const std::size_t stride = MRPRowStride(size.width, 24);
    uint8_t* bits = image.bytes.data() + sizeof(MRPBITMAPINFOHEADER);
    for (int y = 0; y < size.height; ++y) {
        const uint8_t* from = rgb.data() + static_cast<std::size_t>(y) * size.width * 3;
        // Row 0 of the top-down source becomes the last row of the bottom-up image. Target rows
        // are a stride apart, not width * 3, because of their padding.
        uint8_t* to = bits + static_cast<std::size_t>(size.height - 1 - y) * stride;
        for (int x = 0; x < size.width; ++x) {
            // Red and blue change places: the source has red first, the bitmap blue first.
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    return image;
}

// Agrees the formats with the filter, opens the stream, prepares the source frames and only then
// starts timing, so neither loading nor picture making counts towards the rate. Once OpenStream
// has succeeded, each way out goes through CloseStream.
void ReduceFrames(benchmark::State& state) {
    const BenchFrameSize size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    auto library = std::make_shared<HXFilterDLL>(HXBMP24_PLUGIN_PATH);
    HXPluginEditFilter filter(library, 0);
    if (!filter.IsValid()) {
        state.SkipWithError("hxbmp24 could not be loaded from " HXBMP24_PLUGIN_PATH);
        return;
    }
    MRPIMAGEDATAFORMAT input{};
    input.size = sizeof input;
    input.header = TrueColourHeader(size);
    MRPIMAGEDATAFORMAT output = input;
    if (!filter.GetPreferredFormat(&input)) {
        state.SkipWithError("GetPreferredFormat refused a 24-bit frame");
        return;
    }
    // GetPreferredFormat gets a pointer to input, so output is copied from it again to start from
    // whatever the call left there.
    output = input;
    filter.GetOutputFormat(&input, &output);
    if (output.header.biBitCount != 8 || !filter.OpenStream(&input, &output)) {
        state.SkipWithError("the filter stream did not open for an 8-bit output");
        return;
    }
    std::vector<PackedImage> sources;
    for (int i = 0; i < kFramesPerSize; ++i) {
        const std::vector<uint8_t> rgb = SourceRgb(size, i);
        if (rgb.empty()) {
            filter.CloseStream();
            state.SkipWithError("the frames file is too short");
            return;
        }
        sources.push_back(MakeSourceFrame(size, rgb));
    }
    PackedImage destination = MakeImage(output.header, output.colours);
    std::size_t next = 0;
    for (auto _ : state) {
        MRPFILTERDATA data{sizeof(MRPFILTERDATA), MRP_FILTER_VIDEO, sources[next].bytes.data(),
                           destination.bytes.data()};
        if (!filter.Filter(&data)) {
            state.SkipWithError("Filter failed");
            break;
        }
        benchmark::DoNotOptimize(destination.bytes.data());
        benchmark::ClobberMemory();
        // The sources take turns, 0 to 7 and then 0 again, so consecutive calls get different
        // pictures while one destination is reused.
        next = (next + 1) % sources.size();
    }
    filter.CloseStream();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

bool WriteFile(const std::string& path, const uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream buffers, so a full disk may show up only at the flush; a failed open or write
    // also ends in false here.
    return static_cast<bool>(out.flush());
}

// The frames top-down as RGB, and the Omni palette as a 16 x 16 RGB picture (the last colour
// repeated when the palette has fewer than 256).
int WriteFrames(const std::string& folder) {
    for (const BenchFrameSize& size : kSizes) {
        std::vector<uint8_t> all;
        for (int i = 0; i < kFramesPerSize; ++i) {
            // Frames are made here even when HXBMP24_BENCH_FRAMES is set, so the files do not
            // depend on a folder from an earlier run.
            const std::vector<uint8_t> rgb = MakeBenchFrame(size, i);
            all.insert(all.end(), rgb.begin(), rgb.end());
        }
        const std::string name = folder + "/" + FramesFileName(size);
        if (!WriteFile(name, all.data(), all.size())) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
    }
    HXPaletteFile omni(HXBMP24_OMNI_PATH);
    const auto colours = omni.RgbQuads();
    // The test for an empty list is also needed for size() - 1 below, which would wrap round to a
    // huge index.
    if (!omni.IsValid() || colours.empty()) {
        std::fprintf(stderr, "cannot read %s\n", HXBMP24_OMNI_PATH);
        return 1;
    }
    std::vector<uint8_t> palette;
    for (std::size_t i = 0; i < 256; ++i) {
        // With 236 colours, for example, entries 236 to 255 repeat colour 235, so the file has 768
        // bytes whatever the palette's size.
        const MRPRGBQUAD& c = colours[std::min(i, colours.size() - 1)];
        palette.insert(palette.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
    }
    if (!WriteFile(folder + "/palette.rgb", palette.data(), palette.size())) {
        return 1;
    }
    // The frame count goes to standard output and errors to standard error, so a calling script
    // can read the count alone.
    std::printf("%d\n", kFramesPerSize);
    return 0;
}

} // namespace

// The sizes repeat kSizes, so each has its file when the frames come from a folder written by
// WriteFrames.
BENCHMARK(ReduceFrames)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // This switch is handled before the library sees the arguments, because
    // ReportUnrecognizedArguments would reject it.
    if (argc == 3 && std::strcmp(argv[1], "--write-frames") == 0) {
        return WriteFrames(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
