/*
 * Writes a one-frame movie as a single still image. Open picks the first video stream and takes a
 * descriptor of its own, Write encodes that stream's frame in memory and then sends the bytes out,
 * and Close reports whether all of it worked. Write has to succeed exactly once before Close; a
 * refused or failed Write sets m_failed, which nothing clears.
 */
#include "still_export.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "still_encoder.h"
#include "still_file.h"
#include "still_notes.h"

namespace hxstills {

namespace {
// A movie has at most one video and one sound stream.
constexpr int32_t kMaxStreams = 2;
} // namespace

std::unique_ptr<StillExport> StillExport::Open(const StillFormatEntry& entry, const char* path,
                                               int fd, const MRPMOVIEINFO& movie,
                                               MRPSTREAMINFO* const* streams, uint32_t quality) {
    // Several frames become several files, which the host names and puts in place.
    if (movie.frames != 1 || streams == nullptr) {
        return nullptr;
    }
    int32_t video = -1;
    const int32_t count = movie.streams < kMaxStreams ? movie.streams : kMaxStreams;
    for (int32_t i = 0; i < count && video < 0; ++i) {
        if (streams[i] != nullptr && streams[i]->kind == MRP_STREAM_VIDEO) {
            video = i;
        }
    }
    if (video < 0) {
        return nullptr;
    }
    // The duplicate lets this object close its descriptor while the host's stays open. Both share
    // one file offset, so writing starts where the host's descriptor stands.
    const int target = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0)
                       : path != nullptr
                           ? ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666)
                           : -1;
    if (target < 0) {
        return nullptr;
    }
    return std::unique_ptr<StillExport>(new StillExport(entry, target, video, quality));
}

StillExport::~StillExport() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool StillExport::Write(MRPSTREAMDATA* const* data, int32_t frame) {
    // A second Write after a good one also sets m_failed, so Close then returns false although the
    // picture was written.
    if (data == nullptr || frame != 0 || m_written || m_failed || data[m_stream] == nullptr) {
        m_failed = true;
        return false;
    }
    const MRPSTREAMDATA& record = *data[m_stream];
    const auto* header = static_cast<const MRPBITMAPINFOHEADER*>(record.header);
    FrameView view;
    view.header = header;
    if (header != nullptr) {
        const auto* block = reinterpret_cast<const uint8_t*>(header);
        view.colours = reinterpret_cast<const MRPRGBQUAD*>(block + sizeof(MRPBITMAPINFOHEADER));
        // record.data is an offset from the start of the header, such as 40 + 1024 = 1064 for 8
        // bits with a full colour table.
        view.pixels = block + record.data;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!EncodeStill(m_entry, view, m_quality, bytes, error) || !WriteAll(m_fd, bytes)) {
        m_failed = true;
        return false;
    }
    m_written = true;
    return true;
}

bool StillExport::Close() {
    const int fd = m_fd;
    // Cleared first so that the destructor does not close the same number again; a second Close
    // returns false.
    m_fd = -1;
    const bool closed = fd >= 0 && ::close(fd) == 0;
    return closed && m_written && !m_failed;
}

} // namespace hxstills
