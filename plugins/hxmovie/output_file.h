// The file a movie is written to: an FFmpeg I/O context over a descriptor of the plug-in's own,
// so that the file is never opened again by its name once the host has made it, and so that it
// can be flushed to the disk before the export reports it finished.
#pragma once

#include <memory>

#include <sys/types.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavformat/version.h>
}

namespace hxmovie {

class OutputFile {
public:
    // Writes through a duplicate of `fd`, which must be open for writing, from its start; the
    // caller keeps and closes its own descriptor.
    static std::unique_ptr<OutputFile> FromDescriptor(int fd);
    // Creates `path`, or empties the file already there.
    static std::unique_ptr<OutputFile> Create(const char* path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    AVIOContext* Context() const { return m_context; }
    // Writes out what is buffered, flushes the file to the disk and closes it; false when any of
    // that failed, or an earlier write did.
    bool Finish();

private:
    // FFmpeg 6.1 made the buffer of the write callback const.
#if LIBAVFORMAT_VERSION_MAJOR > 60 ||                                                              \
    (LIBAVFORMAT_VERSION_MAJOR == 60 && LIBAVFORMAT_VERSION_MINOR >= 16)
    using WriteBuffer = const uint8_t*;
#else
    using WriteBuffer = uint8_t*;
#endif

    explicit OutputFile(int fd) : m_fd(fd) {}
    static int WritePacket(void* opaque, WriteBuffer buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);
    void StartWriteBack();

    int m_fd;
    AVIOContext* m_context = nullptr;
    off_t m_position = 0;      // where the next write goes
    off_t m_writtenBackTo = 0; // the bytes before it are being written back to the disk
};

} // namespace hxmovie
