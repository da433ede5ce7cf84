// What turning a picture upright costs per 1080p frame: the plug-in's conversion of a decoded
// 4:2:0 picture into the host's BGR frame stored upright, turned by a quarter (the planes are
// turned before the conversion) and by a half, and the turn of the planes alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "frame_converter.h"
#include "mrprowstride.h"
#include "picture_orientation.h"

namespace {

using hxmovie::HXOrientation;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

HXAvFramePtr MakePicture() {
    HXAvFramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    if (av_frame_get_buffer(frame.get(), 64) < 0) {
        return nullptr;
    }
    for (int p = 0; p < 3; ++p) {
        const int rows = p == 0 ? kHeight : kHeight / 2;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < frame->linesize[p]; ++x) {
                frame->data[p][y * frame->linesize[p] + x] = static_cast<uint8_t>(x * 3 + y + p);
            }
        }
    }
    return frame;
}

HXOrientation OrientationNamed(int64_t which) {
    switch (which) {
    case 1:
        return HXOrientation{true, true, false}; // a quarter turn clockwise
    case 2:
        return HXOrientation{false, true, true}; // a half turn
    default:
        return HXOrientation{};
    }
}

void BM_ConvertToHostFrame(benchmark::State& state) {
    const HXAvFramePtr picture = MakePicture();
    const HXOrientation orientation = OrientationNamed(state.range(0));
    hxmovie::HXFrameConverter converter(kWidth, kHeight, false, orientation);
    std::vector<uint8_t> pixels(MRPRowStride(converter.ShownWidth(), 24) *
                                static_cast<size_t>(converter.ShownHeight()));
    for (auto _ : state) {
        if (!converter.Convert(*picture, nullptr, pixels, nullptr)) {
            state.SkipWithError("conversion failed");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(state.range(0) == 0 ? "upright" : state.range(0) == 1 ? "quarter" : "half");
}
BENCHMARK(BM_ConvertToHostFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_TurnPlanes(benchmark::State& state) {
    const HXAvFramePtr picture = MakePicture();
    const HXOrientation orientation = OrientationNamed(state.range(0));
    HXAvFramePtr turned;
    for (auto _ : state) {
        if (!hxmovie::TurnPicture(*picture, orientation, turned)) {
            state.SkipWithError("turn failed");
            return;
        }
        benchmark::DoNotOptimize(turned->data[0]);
    }
    state.SetLabel(state.range(0) == 1 ? "quarter" : "half");
}
BENCHMARK(BM_TurnPlanes)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
