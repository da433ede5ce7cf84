// Flip, mirror, negative and 8 -> 24 bit through their edit filters on one 1920 x 1080 frame,
// single thread, printed beside memcpy of the same frame: each should stay within 3x of it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "HXConvert824EditFilter.h"
#include "HXEffectFilters.h"
#include "HXFlipEditFilter.h"
#include "HXMirrorEditFilter.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// Builds a bitmap with a 256-colour table and patterned pixels. It serves for inputs and outputs
// alike; an output's pattern merely fills memory that is then overwritten.
std::unique_ptr<HXPackedBitmap> Frame(uint16_t bits) {
    std::vector<uint8_t> block(sizeof(MRPBITMAPINFOHEADER) + 256 * sizeof(MRPRGBQUAD), 0);
    const MRPBITMAPINFOHEADER header = MakeImageHeader(kWidth, kHeight, bits);
    // The table follows the header directly, in one block, because the bitmap is built from a
    // single pointer to the header.
    std::memcpy(block.data(), &header, sizeof(header));
    auto* colours = reinterpret_cast<MRPRGBQUAD*>(block.data() + sizeof(header));
    for (int i = 0; i < 256; ++i) {
        colours[i] = MRPRGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3),
                                static_cast<uint8_t>(255 - i), 0};
    }
    auto frame = std::make_unique<HXPackedBitmap>(
        reinterpret_cast<const MRPBITMAPINFOHEADER*>(block.data()), 256);
    for (uint32_t i = 0; i < frame->GetImageSize(); ++i) {
        // The quotient shifts the pattern by one every 4096 bytes, so it does not simply repeat
        // through the frame. Writing all the pixels also touches the pages before any timing.
        frame->GetBits()[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    }
    return frame;
}

void RunFilter(benchmark::State& state, HXEditFilter& filter, uint16_t inBits) {
    auto in = Frame(inBits);
    // The output is 24 bit for all the filters; inBits varies the input alone.
    auto out = Frame(24);
    // Holds pointers into the blocks of both frames, so in and out have to stay alive until the
    // loop ends.
    MRPFILTERDATA data{sizeof(MRPFILTERDATA), MRP_FILTER_VIDEO, in->GetHeaderBlock(),
                       out->GetHeaderBlock()};
    for (auto _ : state) {
        if (!filter.Filter(&data)) {
            state.SkipWithError("filter failed");
            break;
        }
        // Keeps the compiler from treating the written pixels as unused, together with the clobber
        // that follows.
        benchmark::DoNotOptimize(out->GetBits());
        benchmark::ClobberMemory();
    }
    // Counts output bytes, as the memcpy benchmark does, so the rates compare directly even where
    // the 8 bit input is about a third of the output's size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out->GetImageSize());
}

// The yardstick for the filters: it copies a 24 bit frame of the size they write.
void BM_MemcpyFrame(benchmark::State& state) {
    auto in = Frame(24);
    auto out = Frame(24);
    for (auto _ : state) {
        std::memcpy(out->GetBits(), in->GetBits(), in->GetImageSize());
        benchmark::DoNotOptimize(out->GetBits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out->GetImageSize());
}

void BM_Flip(benchmark::State& state) {
    HXFlipEditFilter filter;
    RunFilter(state, filter, 24);
}

void BM_Mirror(benchmark::State& state) {
    HXMirrorEditFilter filter;
    RunFilter(state, filter, 24);
}

void BM_Negative(benchmark::State& state) {
    HXNegativeLeadEditFilter filter;
    RunFilter(state, filter, 24);
}

void BM_Convert8To24(benchmark::State& state) {
    HXConvert824EditFilter filter;
    // The one case with 8 bit input, whose pixels are indices into the colour table that Frame
    // adds.
    RunFilter(state, filter, 8);
}

} // namespace

// Benchmarks run in the order they are registered, so the copy's time heads the list the filters
// are compared with.
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mirror)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert8To24)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
