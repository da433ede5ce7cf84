// Throughput of the effects and of resampling on 1920 x 1080 frames, single thread, in
// Mpixel/s, beside a plain copy of the frame as the ceiling of a one-pass filter; and Sharpen
// on the shared thread pool at 1, 2, 4 and 8 threads (wall time), for its scaling.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "HXEffects.h"
#include "HXPackedBitmap.h"
#include "HXResample.h"
#include "HXStreamInfo.h"
#include "HXThreadPool.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The table lies directly behind the header, so the single pointer to the header that MakeFrame
// hands to HXPackedBitmap also leads to the colours.
struct HeaderAndTable {
    MRPBITMAPINFOHEADER header;
    MRPRGBQUAD colours[256];
};

std::unique_ptr<HXPackedBitmap> MakeFrame(int width, int height, uint16_t bits) {
    HeaderAndTable block{};
    block.header = MakeImageHeader(width, height, bits);
    // A 6 x 7 x 6 colour cube, as a reduced movie's table might look.
    for (int i = 0; i < 252; ++i) {
        // The index splits into three digits of base 6, 7 and 6: i = 100 gives 4, 2 and 2, so the
        // values 204, 84 and 102. Entries 252 to 255 keep the zeros of the block.
        block.colours[i] =
            MRPRGBQUAD{static_cast<uint8_t>(i % 6 * 51), static_cast<uint8_t>(i / 6 % 7 * 42),
                       static_cast<uint8_t>(i / 42 * 51), 0};
    }
    return std::make_unique<HXPackedBitmap>(&block.header, bits == 8 ? 256u : 0u);
}

// Smooth gradients with fine grain: a picture, not white noise, so that data-dependent
// kernels (the median) see realistic work.
void FillPicture(HXPackedBitmap& frame) {
    // A fixed seed gives the same picture on each run, so results can be compared between runs.
    std::mt19937 random(1);
    const int bytes = frame.BitCount() / 8;
    for (int y = 0; y < frame.Height(); ++y) {
        uint8_t* row = frame.GetBits() + std::size_t{frame.GetRowStride()} * y;
        for (int x = 0; x < frame.Width(); ++x) {
            if (bytes == 1) {
                // The remainder keeps indexes below 252, inside the part of the table MakeFrame
                // fills; 239 + 134 + 2 = 375 becomes 123.
                row[x] = static_cast<uint8_t>((x / 8 + y / 8 + random() % 3) % 252);
                continue;
            }
            const int grain = static_cast<int>(random() % 17) - 8;
            // The clamp has to come before the cast: at x = 0 a grain of -8 would otherwise wrap
            // to 248. The gradient is scaled to kWidth whatever the frame's width, so a 640-wide
            // frame reaches 84 before the grain.
            row[x * 3] = static_cast<uint8_t>(std::clamp(x * 255 / kWidth + grain, 0, 255));
            row[x * 3 + 1] = static_cast<uint8_t>(std::clamp(y * 255 / kHeight + grain, 0, 255));
            row[x * 3 + 2] = static_cast<uint8_t>(std::clamp((x + y) % 256 + grain, 0, 255));
        }
    }
}

void SetRate(benchmark::State& state, int width, int height) {
    // The library multiplies the value by the iteration count and divides by the time. A 1920 x
    // 1080 frame counts 2.0736, so 100 iterations a second show as 207.36.
    state.counters["Mpixel/s"] = benchmark::Counter(width * double(height) / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// Times `effect` on a fresh copy of the picture every iteration; the copy is not timed.
void RunEffect(benchmark::State& state, uint16_t bits,
               const std::function<bool(HXPackedBitmap&)>& effect, unsigned threads = 1) {
    // The pool is shared, so each run sets its thread count; otherwise a benchmark following
    // SharpenThreads would inherit that one's last count.
    HXThreadPool::Shared().SetThreads(threads);
    auto original = MakeFrame(kWidth, kHeight, bits);
    FillPicture(*original);
    auto frame = MakeFrame(kWidth, kHeight, bits);
    for (auto _ : state) {
        state.PauseTiming();
        // The effects change the frame in place; without fresh pixels the second iteration would
        // filter an already filtered picture. Both frames come from the same MakeFrame arguments,
        // so their sizes and colour tables agree.
        std::memcpy(frame->GetBits(), original->GetBits(), original->GetImageSize());
        state.ResumeTiming();
        if (!effect(*frame)) {
            // After SkipWithError the loop has to be left by hand, and the error replaces the
            // timing in the report.
            state.SkipWithError("effect refused the frame");
            break;
        }
        benchmark::ClobberMemory();
    }
    SetRate(state, kWidth, kHeight);
}

void Copy(benchmark::State& state) {
    auto a = MakeFrame(kWidth, kHeight, 24);
    auto b = MakeFrame(kWidth, kHeight, 24);
    FillPicture(*a);
    for (auto _ : state) {
        std::memcpy(b->GetBits(), a->GetBits(), a->GetImageSize());
        benchmark::ClobberMemory();
    }
    SetRate(state, kWidth, kHeight);
}
BENCHMARK(Copy);

void Sharpen(benchmark::State& state) {
    const auto amount = static_cast<int32_t>(state.range(0));
    RunEffect(state, 24, [amount](HXPackedBitmap& f) { return HXSharpen(f, amount); });
}
BENCHMARK(Sharpen)->Arg(500)->Arg(-300)->Arg(-1000);

void SharpenThreads(benchmark::State& state) {
    RunEffect(
        state, 24, [](HXPackedBitmap& f) { return HXSharpen(f, 500); },
        static_cast<unsigned>(state.range(0)));
}
// Without UseRealTime the rate would rest on the CPU time of the calling thread and leave out work
// done on pool threads, so the scaling could look better than it is.
BENCHMARK(SharpenThreads)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

void Soften(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    RunEffect(state, 24, [size](HXPackedBitmap& f) { return HXSoften(f, size); });
}
BENCHMARK(Soften)->Arg(3)->Arg(11);

void ReduceNoise(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    RunEffect(state, 24, [size](HXPackedBitmap& f) { return HXReduceNoise(f, size); });
}
BENCHMARK(ReduceNoise)->Arg(3)->Arg(5)->Arg(11);

void AddNoise(benchmark::State& state) {
    const auto channel = static_cast<HXNoiseChannel>(state.range(0));
    RunEffect(state, 24, [channel](HXPackedBitmap& f) { return HXAddNoise(f, 200, channel, 9); });
}
BENCHMARK(AddNoise)->Arg(0)->Arg(1);

void Negative(benchmark::State& state) {
    RunEffect(state, 24, [](HXPackedBitmap& f) { return HXNegative(f); });
}
BENCHMARK(Negative);

void Emboss(benchmark::State& state) {
    RunEffect(state, 24,
              [](HXPackedBitmap& f) { return HXEmboss(f, HXEmbossDirection::NorthWest, 500); });
}
BENCHMARK(Emboss);

// 8-bit frames pay for the expansion to colour and the nearest-entry search.
void Indexed(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    RunEffect(state, 8, [which](HXPackedBitmap& f) {
        switch (which) {
        case 0:
            return HXNegative(f);
        case 1:
            return HXSoften(f, 5);
        default:
            return HXSharpen(f, -500);
        }
    });
}
BENCHMARK(Indexed)->ArgName("negative_soften5_blur")->Arg(0)->Arg(1)->Arg(2);

void Resample(benchmark::State& state) {
    // The arguments are source width and height, then target width and height: the first case
    // shrinks by 1.5, the second enlarges 3 times across and 2.25 times down.
    const int sw = static_cast<int>(state.range(0));
    const int sh = static_cast<int>(state.range(1));
    const int dw = static_cast<int>(state.range(2));
    const int dh = static_cast<int>(state.range(3));
    auto source = MakeFrame(sw, sh, 24);
    FillPicture(*source);
    auto target = MakeFrame(dw, dh, 24);
    for (auto _ : state) {
        if (!HXResample(*source, *target)) {
            state.SkipWithError("resample failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    SetRate(state, dw, dh); // output pixels
}
BENCHMARK(Resample)->Args({1920, 1080, 1280, 720})->Args({640, 480, 1920, 1080});

} // namespace

BENCHMARK_MAIN();
