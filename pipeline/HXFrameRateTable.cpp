/*
 * Works out how many frames a movie has after its frame duration changes, and which input frame
 * each new one shows. The bounded count builds on the unbounded one, and the table takes its
 * length from the bounded count, so input refused there yields an empty table.
 */
#include "HXFrameRateTable.h"

#include <algorithm>
#include <cstdio>

#include "HXStreamInfo.h"

namespace {

// Past this a conversion would only be a damaged header or a typing error.
constexpr int64_t kMaxConvertedFrames = int64_t{1} << 24;

} // namespace

int64_t ConvertedFrameCount(int32_t frames, uint32_t inputDuration, uint32_t newDuration) {
    const int64_t count = UnboundedConvertedFrameCount(frames, inputDuration, newDuration);
    return count > kMaxConvertedFrames ? -1 : count;
}

int64_t UnboundedConvertedFrameCount(int32_t frames, uint32_t inputDuration, uint32_t newDuration) {
    if (frames < 0 || inputDuration == 0 || inputDuration == MRP_NO_FRAME_RATE ||
        newDuration == 0 || newDuration == MRP_NO_FRAME_RATE) {
        return -1;
    }
    // The product is formed in 64 bits, since frames times microseconds soon passes 32.
    int64_t count = int64_t{frames} * inputDuration / newDuration;
    if (newDuration % inputDuration != 0) {
        ++count;
    }
    return count;
}

std::vector<int32_t> MakeFrameRateTable(int32_t frames, uint32_t inputDuration,
                                        uint32_t newDuration) {
    const int64_t count = ConvertedFrameCount(frames, inputDuration, newDuration);
    std::vector<int32_t> table;
    // Zero frames can still give a count of 1, and the clamp below would then store frame -1.
    if (count <= 0 || frames <= 0) {
        return table;
    }
    table.resize(static_cast<std::size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        // The start time of new frame i, divided by the input duration. From 100000 to 66666 the
        // table begins 0, 0, 1, 1, 2, 3; from 40000 to 100000 it begins 0, 2, 5.
        const int64_t input = int64_t{newDuration} * i / inputDuration;
        table[static_cast<std::size_t>(i)] =
            static_cast<int32_t>(std::min<int64_t>(input, frames - 1));
    }
    return table;
}

std::string DescribeFrameRateConversion(uint32_t newDuration) {
    // Zero, and values from 0x80000000 up, count as no duration and print as 0.0 FPS and 0.000 ms.
    const bool positive = static_cast<int32_t>(newDuration) > 0;
    const std::string fps = positive ? FramesPerSecondText(newDuration) : std::string("0.0");
    const uint32_t shown = positive ? newDuration : 0;
    char milliseconds[32];
    std::snprintf(milliseconds, sizeof(milliseconds), "%lu.%03lu",
                  static_cast<unsigned long>(shown / 1000),
                  static_cast<unsigned long>(shown % 1000));
    return "Convert Frame Rate: " + fps + " FPS " + milliseconds + " ms per frame";
}
