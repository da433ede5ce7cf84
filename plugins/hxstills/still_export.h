// One still written by an export: the movie handed over must be a single frame, encoded into
// the host's open file (or a file made at the path) when it is written.
#pragma once

#include <memory>

#include "mrpmedia.h"
#include "still_formats.h"

namespace hxstills {

class StillExport {
public:
    // fd >= 0: writes through a duplicate of it; otherwise creates `path`.
    static std::unique_ptr<StillExport> Open(const StillFormatEntry& entry, const char* path,
                                             int fd, const MRPMOVIEINFO& movie,
                                             MRPSTREAMINFO* const* streams, uint32_t quality);
    ~StillExport();
    StillExport(const StillExport&) = delete;
    StillExport& operator=(const StillExport&) = delete;

    bool Write(MRPSTREAMDATA* const* data, int32_t frame);
    // True when the picture was written whole and the file closed cleanly.
    bool Close();

private:
    StillExport(const StillFormatEntry& entry, int fd, int32_t stream, uint32_t quality)
        : m_entry(entry), m_fd(fd), m_stream(stream), m_quality(quality) {}

    const StillFormatEntry& m_entry;
    int m_fd;
    int32_t m_stream;
    uint32_t m_quality;
    bool m_written = false;
    bool m_failed = false;
};

} // namespace hxstills
