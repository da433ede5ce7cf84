// Frame conversions of full-HD frames, each reported against memcpy of the same output size
// measured in the same run: the counter "x_memcpy" is the conversion's time per frame divided
// by the time memcpy takes to write that many bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "HXFormatConversionStream.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"
#include "mrprowstride.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using Clock = std::chrono::steady_clock;

// Best of several rounds, so that a single slow round does not flatter the ratio.
double MemcpySeconds(std::size_t bytes) {
    // Both buffers are written before the clock starts, so the cost of first touching their pages
    // stays out of the measured copies.
    std::vector<uint8_t> from(bytes, 1);
    std::vector<uint8_t> to(bytes, 0);
    double best = 1e9;
    for (int round = 0; round < 20; ++round) {
        const auto start = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        // Makes the compiler assume that the copied bytes are read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        // Changes the source between rounds so that no copy repeats the one before. The index
        // reaches 19, so bytes must be at least 20.
        from[round] = static_cast<uint8_t>(round);
    }
    benchmark::DoNotOptimize(to.data());
    return best;
}

std::vector<MRPRGBQUAD> Palette() {
    std::vector<MRPRGBQUAD> colours(256);
    for (int i = 0; i < 256; ++i) {
        // The second component wraps at 256: entry 100 gives 300, stored as 44.
        colours[i] = MRPRGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3),
                                static_cast<uint8_t>(255 - i), 0};
    }
    return colours;
}

// An animation-like frame: horizontal runs of 1 to 40 pixels of one colour.
std::vector<uint8_t> AnimationRows() {
    // The fixed seed gives the same frame on each run, which keeps the encoded size and the
    // timings comparable.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(1, 40);
    std::uniform_int_distribution<int> colour(0, 255);
    std::vector<uint8_t> rows(std::size_t{kWidth} * kHeight);
    for (std::size_t at = 0; at < rows.size();) {
        // The last run is cut to the space left. Runs may cross from one row into the next;
        // EncodeRle8 splits them there, since it works row by row.
        const std::size_t run = std::min<std::size_t>(length(random), rows.size() - at);
        std::fill_n(rows.begin() + static_cast<std::ptrdiff_t>(at), run,
                    static_cast<uint8_t>(colour(random)));
        at += run;
    }
    return rows;
}

// BI_RLE8 encoding of rows of kWidth indices: runs of 3 or more as encoded runs, the rest as
// literal runs (short ones as runs of one), every row closed by end-of-line.
std::vector<uint8_t> EncodeRle8(const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> out;
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* row = rows.data() + static_cast<std::size_t>(y) * kWidth;
        int x = 0;
        while (x < kWidth) {
            int run = 1;
            // The count has to fit in one byte: 600 equal pixels become runs of 255, 255 and 90.
            while (x + run < kWidth && run < 255 && row[x + run] == row[x]) {
                ++run;
            }
            if (run >= 3) {
                out.insert(out.end(), {static_cast<uint8_t>(run), row[x]});
                x += run;
                continue;
            }
            // Collects pixels until three equal ones begin, the row ends or 255 are reached. The
            // run test above has just failed at x, so at least one pixel is taken and the outer
            // loop moves on.
            int literal = 0;
            while (x + literal < kWidth && literal < 255) {
                const int left = kWidth - (x + literal);
                const uint8_t* p = row + x + literal;
                if (left >= 3 && p[0] == p[1] && p[1] == p[2]) {
                    break;
                }
                ++literal;
            }
            // After a zero byte, the values 0, 1 and 2 are BI_RLE8 escapes and not counts, so one
            // or two literals cannot be written as a literal run. The pixels 5 and 9 become 1 5 1
            // 9.
            if (literal < 3) {
                for (int i = 0; i < literal; ++i) {
                    out.insert(out.end(), {1, row[x + i]});
                }
            } else {
                out.insert(out.end(), {0, static_cast<uint8_t>(literal)});
                out.insert(out.end(), row + x, row + x + literal);
                // Literal runs are padded to an even length: five pixels take 2 + 5 + 1 = 8 bytes.
                if (literal & 1) {
                    out.push_back(0);
                }
            }
            x += literal;
        }
        out.insert(out.end(), {0, 0});
    }
    // End-of-bitmap, after the end-of-line of the last row.
    out.insert(out.end(), {0, 1});
    return out;
}

void RunConversion(benchmark::State& state, const MRPBITMAPINFOHEADER& from,
                   const std::vector<uint8_t>& pixels, uint16_t targetBits) {
    const std::vector<MRPRGBQUAD> colours = Palette();
    auto fromInfo = MakeVideoStreamInfo(from, colours.data(), 256);
    auto toInfo = MakeVideoStreamInfo(MakeImageHeader(kWidth, kHeight, targetBits));
    auto stream = CreateConversionStream(fromInfo.get(), toInfo.get());
    if (!stream || !stream->Open()) {
        state.SkipWithError("no conversion");
        return;
    }
    HXPackedBitmap in(fromInfo.get());
    HXPackedBitmap out(toInfo.get());
    // Checked before the memcpy below, which would otherwise write past the end of the bitmap's
    // pixels.
    if (pixels.size() > in.GetPixelCapacity()) {
        state.SkipWithError("frame too small");
        return;
    }
    std::memcpy(in.GetBits(), pixels.data(), pixels.size());
    // The length of a compressed frame does not follow from its width and height, so the header
    // has to carry the real byte count.
    if (from.biCompression != MRP_BI_RGB) {
        in.GetHeader()->biSizeImage = static_cast<uint32_t>(pixels.size());
    }
    // Measured for the output size and before the clock starts, so the 20 copies do not count as
    // conversion time.
    const double copy = MemcpySeconds(out.GetImageSize());
    const auto start = Clock::now();
    for (auto _ : state) {
        if (!stream->Convert(in, out, false)) {
            state.SkipWithError("conversion failed");
            return;
        }
        benchmark::DoNotOptimize(out.GetBits());
        benchmark::ClobberMemory();
    }
    // Average over the whole loop: 300 iterations in 0.6 s give 2 ms each, and against a copy of
    // 0.5 ms x_memcpy reads 4.
    const double each = std::chrono::duration<double>(Clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = each / copy;
    state.counters["memcpy_us"] = copy * 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.GetImageSize());
}

void BM_Expand8To24(benchmark::State& state) {
    std::vector<uint8_t> pixels(MRPRowStride(kWidth, 8) * std::size_t{kHeight});
    std::mt19937 random(3);
    // Random indices leave no runs of colour to profit from, unlike the frame used for RLE.
    for (auto& p : pixels) {
        p = static_cast<uint8_t>(random());
    }
    RunConversion(state, MakeImageHeader(kWidth, kHeight, 8), pixels, 24);
}

void BM_Rle8(benchmark::State& state) {
    const std::vector<uint8_t> rle = EncodeRle8(AnimationRows());
    MRPBITMAPINFOHEADER from = MakeImageHeader(kWidth, kHeight, 8, MRP_BI_RLE8);
    // Set before RunConversion, which builds the stream info and the input bitmap from this
    // header.
    from.biSizeImage = static_cast<uint32_t>(rle.size());
    RunConversion(state, from, rle, static_cast<uint16_t>(state.range(0)));
    state.counters["rle_bytes"] = static_cast<double>(rle.size());
}

} // namespace

BENCHMARK(BM_Expand8To24)->Unit(benchmark::kMillisecond);
// The argument is the target depth that BM_Rle8 reads with range(0): once to 8 bits, once to 24.
BENCHMARK(BM_Rle8)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
