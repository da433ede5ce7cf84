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
// Bytes written between two starts of writing them back to the disk.
constexpr off_t kWriteBackStep = off_t{4} << 20;

bool IsOpenForWriting(int fd) {
    const int mode = ::fcntl(fd, F_GETFL);
    return mode >= 0 && (mode & O_ACCMODE) != O_RDONLY;
}

} // namespace

int OutputFile::WritePacket(void* opaque, WriteBuffer buffer, int size) {
    auto& file = *static_cast<OutputFile*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t written = ::write(file.m_fd, buffer + done, static_cast<size_t>(size - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? AVERROR(errno) : AVERROR(EIO);
        }
        done += static_cast<int>(written);
    }
    file.m_position += done;
    file.StartWriteBack();
    return done;
}

void OutputFile::StartWriteBack() {
    // The disk takes what is written while the rest is encoded, instead of all of it in the
    // closing flush, which then waits for little more than the last stretch and the headers
    // patched at the end. Only a hint: the flush at the end is what makes the file durable.
    if (m_position < m_writtenBackTo + kWriteBackStep) {
        if (m_position < m_writtenBackTo) {
            m_writtenBackTo = m_position; // the muxer went back to patch a header
        }
        return;
    }
    ::sync_file_range(m_fd, m_writtenBackTo, m_position - m_writtenBackTo, SYNC_FILE_RANGE_WRITE);
    m_writtenBackTo = m_position;
}

int64_t OutputFile::Seek(void* opaque, int64_t offset, int whence) {
    auto& file = *static_cast<OutputFile*>(opaque);
    if ((whence & AVSEEK_SIZE) != 0) {
        struct stat info {};
        return ::fstat(file.m_fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(file.m_fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    if (at < 0) {
        return AVERROR(errno);
    }
    file.m_position = at;
    return static_cast<int64_t>(at);
}

std::unique_ptr<OutputFile> OutputFile::FromDescriptor(int fd) {
    if (fd < 0 || !IsOpenForWriting(fd)) {
        return nullptr;
    }
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        return nullptr;
    }
    std::unique_ptr<OutputFile> file(new OutputFile(own));
    if (::lseek(own, 0, SEEK_SET) != 0) {
        return nullptr;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer == nullptr) {
        return nullptr;
    }
    file->m_context =
        avio_alloc_context(buffer, kBufferSize, 1, file.get(), nullptr, WritePacket, Seek);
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
