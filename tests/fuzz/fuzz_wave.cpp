// The wave import filter on arbitrary bytes: header walk, stream description and every frame.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "HXStreamInfo.h"
#include "HXWaveImportFilter.h"
#include "fuzz_scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzScratchFile file;
    if (!file.Write(std::span(data, size))) {
        return 0;
    }
    HXWaveImportFilter prototype;
    // The answer is ignored, so even input the filter would not recognise goes on to Open.
    prototype.CanOpenFile(file.Path());
    auto filter = prototype.Clone(file.Path());
    if (!filter->IsValid() || !filter->Open()) {
        return 0;
    }
    uint32_t length = 0;
    filter->GetStreamInfoSize(0, length);
    // The minimum still gives a usable size when the query leaves the length at 0.
    HXStreamInfoPtr info = AllocateStreamInfo(std::max<uint32_t>(length, 1080));
    if (info && filter->GetStreamInfo(info.get(), 0)) {
        const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(info.get());
        // Both factors come from the stream's description, so they are multiplied in 64 bits, and
        // the buffer is then capped at 1 MiB.
        const uint64_t bytes =
            uint64_t{StreamInfoSamplesPerFrame(info.get())} * format->nBlockAlign;
        std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(bytes, 1u << 20)));
        const int32_t frames = std::min(filter->GetMovieInfo()->frames, 64);
        // The bound is inclusive: a movie of 10 frames is also asked for frame 10, one past its
        // last. Long movies stop after frame 64.
        for (int32_t frame = 0; frame <= frames; ++frame) {
            MRPSTREAMDATA record{MRP_STREAM_SOUND, reinterpret_cast<uintptr_t>(buffer.data()),
                                 static_cast<uint32_t>(buffer.size()), nullptr, 0};
            MRPSTREAMDATA* records[1] = {&record};
            filter->ReadData(records, frame);
        }
    }
    filter->Close();
    return 0;
}
