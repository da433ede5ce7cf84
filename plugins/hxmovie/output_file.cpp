/*
 * Carries a muxer's bytes through an FFmpeg I/O context into a descriptor of the object's own.
 * FromDescriptor duplicates and rewinds the caller's descriptor and hooks up the callbacks; Create
 * opens a path and goes the same way. The callbacks read the descriptor through the address of
 * m_fd, so the object must outlive every use of its context. Finish has to come last, because the
 * destructor frees the buffer without writing it out.
 */
#include "output_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/version.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace hxmovie {

namespace {

constexpr int kBufferSize = 1 << 16;

// FFmpeg 6.1 made the buffer of the write callback const.
#if LIBAVFORMAT_VERSION_MAJOR > 60 ||                                                              \
    (LIBAVFORMAT_VERSION_MAJOR == 60 && LIBAVFORMAT_VERSION_MINOR >= 16)
using WriteBuffer = const uint8_t*;
#else
using WriteBuffer = uint8_t*;
#endif

int WritePacket(void* opaque, WriteBuffer buffer, int size) {
    const int fd = *static_cast<const int*>(opaque);
    int done = 0;
    while (done < size) {
        // A write may take less than asked: of 65536 bytes with 40000 taken, the next round asks
        // for the remaining 25536.
        const ssize_t written = ::write(fd, buffer + done, static_cast<size_t>(size - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? AVERROR(errno) : AVERROR(EIO);
        }
        done += static_cast<int>(written);
    }
    return done;
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<const int*>(opaque);
    if ((whence & AVSEEK_SIZE) != 0) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag and means nothing to lseek, so it is masked out.
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

bool IsOpenForWriting(int fd) {
    const int mode = ::fcntl(fd, F_GETFL);
    return mode >= 0 && (mode & O_ACCMODE) != O_RDONLY;
}

} // namespace

std::unique_ptr<OutputFile> OutputFile::FromDescriptor(int fd) {
    if (fd < 0 || !IsOpenForWriting(fd)) {
        return nullptr;
    }
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        return nullptr;
    }
    std::unique_ptr<OutputFile> file(new OutputFile(own));
    // The duplicate shares its file offset with the caller's descriptor, so this rewinds both; a
    // pipe cannot seek and is refused here.
    if (::lseek(own, 0, SEEK_SET) != 0) {
        return nullptr;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer == nullptr) {
        return nullptr;
    }
    file->m_context =
        avio_alloc_context(buffer, kBufferSize, 1, &file->m_fd, nullptr, WritePacket, Seek);
    if (file->m_context == nullptr) {
        av_free(buffer);
        return nullptr;
    }
    return file;
}

std::unique_ptr<OutputFile> OutputFile::Create(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::unique_ptr<OutputFile> file = FromDescriptor(fd);
    ::close(fd);
    return file;
}

OutputFile::~OutputFile() {
    if (m_context != nullptr) {
        av_freep(&m_context->buffer);
        avio_context_free(&m_context);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool OutputFile::Finish() {
    if (m_fd < 0 || m_context == nullptr) {
        return false;
    }
    avio_flush(m_context);
    bool ok = m_context->error >= 0;
    // fsync stands first so that it runs even after a write error.
    ok = ::fsync(m_fd) == 0 && ok;
    const int fd = m_fd;
    // Cleared before the close, so that the destructor does not close the same number again.
    m_fd = -1;
    return ::close(fd) == 0 && ok;
}

} // namespace hxmovie
