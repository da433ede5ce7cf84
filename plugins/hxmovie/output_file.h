// The file a movie is written to: an FFmpeg I/O context over a descriptor of the plug-in's own,
// so that the file is never opened again by its name once the host has made it, and so that it
// can be flushed to the disk before the export reports it finished.
#pragma once

#include <memory>

extern "C" {
#include <libavformat/avio.h>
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
    explicit OutputFile(int fd) : m_fd(fd) {}

    int m_fd;
    AVIOContext* m_context = nullptr;
};

} // namespace hxmovie
