// The wave import filter on arbitrary bytes: header walk, stream description and every frame.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "HXStreamInfo.h"
#include "HXWaveImportFilter.h"

namespace {

// An in-memory file the filter opens by name like any other.
class MemoryFile {
public:
    // An empty input skips the write and leaves an empty file open. A failed or short write closes
    // the descriptor and sets it to -1, so IsOpen covers both steps.
    MemoryFile(const uint8_t* data, size_t size) : m_fd(memfd_create("wave", MFD_CLOEXEC)) {
        if (m_fd >= 0 && size > 0 && write(m_fd, data, size) != static_cast<ssize_t>(size)) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~MemoryFile() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    // Opening this path gives a new file position at the start, so the position left by the write
    // does not matter. The path works only while this object lives.
    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFile file(data, size);
    if (!file.IsOpen()) {
        return 0;
    }
    HXWaveImportFilter prototype;
    // The answer is ignored so that Clone and Open also run on input the check refuses.
    prototype.CanOpenFile(file.Path());
    auto filter = prototype.Clone(file.Path());
    if (!filter->IsValid() || !filter->Open()) {
        return 0;
    }
    uint32_t length = 0;
    filter->GetStreamInfoSize(0, length);
    HXStreamInfoPtr info = AllocateStreamInfo(std::max<uint32_t>(length, 1080));
    if (info && filter->GetStreamInfo(info.get(), 0)) {
        const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(info.get());
        // Multiplied in 64 bits, as 2^31 samples of 4 bytes would wrap to 0 in 32. The buffer is
        // then capped at 1 MiB, whatever the header claims.
        const uint64_t bytes =
            uint64_t{StreamInfoSamplesPerFrame(info.get())} * format->nBlockAlign;
        std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(bytes, 1u << 20)));
        const int32_t frames = std::min(filter->GetMovieInfo()->frames, 64);
        // Runs one past the frame count on purpose of range: a one-frame file is asked for frames
        // 0 and 1.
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
