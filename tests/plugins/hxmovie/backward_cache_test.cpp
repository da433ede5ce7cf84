// The backward-read cache on its own, over made-up pictures whose memory is counted as it is
// allocated and freed: whatever the limit, frames read backwards are the pictures a direct
// read converts, and the pictures alive at any moment (the worker's included) stay within it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "backward_cache.h"
#include "mrprowstride.h"

using namespace hxmovie;

namespace {

constexpr int32_t kWidth = 32;
constexpr int32_t kHeight = 24;
constexpr int32_t kFrames = 200;
constexpr size_t kPlaneBytes[3] = {kWidth * kHeight, kWidth* kHeight / 4, kWidth* kHeight / 4};
constexpr size_t kPictureBytes = kPlaneBytes[0] + kPlaneBytes[1] + kPlaneBytes[2];

// Bytes of pictures alive now and at most so far.
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

void FreePlane(void* opaque, uint8_t* data) {
    g_live -= reinterpret_cast<size_t>(opaque);
    std::free(data);
}

// A 4:2:0 picture that differs from frame to frame, in counted buffers.
bool MakePicture(int32_t frame, AVFrame& into) {
    into.format = AV_PIX_FMT_YUV420P;
    into.width = kWidth;
    into.height = kHeight;
    for (int p = 0; p < 3; ++p) {
        auto* data = static_cast<uint8_t*>(std::malloc(kPlaneBytes[p]));
        into.buf[p] = data != nullptr ? av_buffer_create(data, kPlaneBytes[p], FreePlane,
                                                         reinterpret_cast<void*>(kPlaneBytes[p]), 0)
                                      : nullptr;
        if (into.buf[p] == nullptr) {
            std::free(data);
            return false;
        }
        const size_t live = g_live += kPlaneBytes[p];
        size_t peak = g_peak.load();
        while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
        }
        into.data[p] = data;
        into.linesize[p] = p == 0 ? kWidth : kWidth / 2;
        for (size_t i = 0; i < kPlaneBytes[p]; ++i) {
            data[i] = static_cast<uint8_t>(frame * (p + 3) + static_cast<int32_t>(i) * (p + 1));
        }
    }
    return true;
}

// Key frames at 0, 40 and 80: intervals of 40 frames and one of 120, longer than a stretch.
VideoIndex MakeIndex() {
    VideoIndex index;
    index.timestamped = true;
    index.frameRate = AVRational{25, 1};
    for (int32_t f = 0; f < kFrames; ++f) {
        index.packets.push_back(VideoPacketEntry{f, f, f == 0 || f == 40 || f == 80, false});
        index.display.push_back(f);
    }
    index.keySources = {0, 40, 80};
    index.keyPackets = {0, 40, 80};
    return index;
}

const size_t kFrameBytes = MRPRowStride(kWidth, 24) * kHeight;

std::vector<uint8_t> Converted(HXFrameConverter& converter, int32_t frame) {
    std::vector<uint8_t> pixels(kFrameBytes);
    HXHeldPicture picture;
    picture.frame.reset(av_frame_alloc());
    EXPECT_TRUE(MakePicture(frame, *picture.frame));
    EXPECT_TRUE(converter.Convert(*picture.frame, nullptr, pixels, nullptr));
    return pixels;
}

TEST(BackwardCache, FramesAreTheDirectReadsAndTheLimitHolds) {
    const VideoIndex index = MakeIndex();
    HXFrameConverter reference(kWidth, kHeight, false);
    std::vector<std::vector<uint8_t>> forward;
    for (int32_t f = 0; f < kFrames; ++f) {
        forward.push_back(Converted(reference, f));
    }
    struct Case {
        const char* name;
        size_t limit;
    };
    const Case kCases[] = {
        {"off", 0},
        {"less than two pictures", kPictureBytes * 3 / 2},
        {"a few pictures", kPictureBytes * 5},
        {"less than an interval", kPictureBytes * 30},
        {"the default", kDefaultBackwardCacheBytes},
    };
    for (const Case& c : kCases) {
        SetBackwardCacheLimit(c.limit);
        g_peak = g_live.load();
        int held = 0;
        {
            HXFrameConverter direct(kWidth, kHeight, false);
            HXBackwardCache::Source source{
                [&held](int32_t frame, HXHeldPicture& into, bool) {
                    ++held;
                    into.frame.reset(av_frame_alloc());
                    return into.frame && MakePicture(frame, *into.frame);
                },
                [&direct](int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours, bool) {
                    HXHeldPicture picture;
                    picture.frame.reset(av_frame_alloc());
                    return MakePicture(frame, *picture.frame) &&
                           direct.Convert(*picture.frame, nullptr, pixels, colours);
                }};
            HXBackwardCache cache(index, std::move(source), {kWidth, kHeight, false, {}});
            std::vector<uint8_t> pixels(kFrameBytes);
            // Backwards through every frame, then backward play that skips frames.
            std::vector<int32_t> order;
            for (int32_t f = kFrames - 1; f >= 0; --f) {
                order.push_back(f);
            }
            for (int32_t f = 150; f >= 0; f -= 3) {
                order.push_back(f);
            }
            for (const int32_t f : order) {
                ASSERT_TRUE(cache.Read(f, pixels, nullptr)) << c.name << ", frame " << f;
                ASSERT_EQ(pixels, forward[static_cast<size_t>(f)]) << c.name << ", frame " << f;
                ASSERT_LE(cache.HeldBytes(), c.limit) << c.name << ", frame " << f;
            }
        }
        // A direct read's own picture is alive while it converts: one beyond the limit.
        EXPECT_LE(g_peak.load(), c.limit + kPictureBytes) << c.name;
        if (c.limit >= kPictureBytes * 5) {
            EXPECT_GT(held, 0) << c.name << ": the cache was used";
        }
        EXPECT_EQ(g_live.load(), 0u) << c.name << ": every picture was let go";
    }
    SetBackwardCacheLimit(kDefaultBackwardCacheBytes);
}

} // namespace
