/*
 * Mirastel input files: opening a file that was named from outside (a command line, a project,
 * a filter option, a hand-over from another process) for reading. A pipe, a device or a socket
 * under such a name would make a plain open() or read() wait for ever, so the file is opened
 * without waiting, must turn out to be a regular file, and only then reads as usual. Shared by
 * the program and by plug-ins; plain C, header only, POSIX.
 */
#ifndef MRPINPUTFILE_H
#define MRPINPUTFILE_H

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * A descriptor opened with `flags` (and `mode` for a file it creates) on the regular file
 * `path` names, after its symbolic links, close-on-exec and with blocking reads and writes;
 * -1 otherwise, with errno set: EISDIR for a folder, EINVAL for anything else that is no
 * regular file, the open's own error when there is no such file. `size`, when not null,
 * receives the file's length as it was opened.
 */
static inline int MRPOpenRegularFile(const char* path, int flags, mode_t mode, off_t* size) {
    int fd;
    int status;
    struct stat info;
    if (path == 0 || *path == '\0') {
        errno = ENOENT;
        return -1;
    }
    /* A pipe without a writer would hold a plain open() until one comes. */
    fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        return -1;
    }
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (size != 0) {
        *size = info.st_size;
    }
    return fd;
}

/* The same for reading a file that must exist. */
static inline int MRPOpenInputFile(const char* path, off_t* size) {
    return MRPOpenRegularFile(path, O_RDONLY, 0, size);
}

/*
 * Whether `path` names a regular file that can be opened for reading, for a reader that opens
 * the name itself. The name is opened as above and closed again: between this look and the
 * reader's own open, the name can still be given to something else.
 */
static inline int MRPIsInputFile(const char* path) {
    const int fd = MRPOpenInputFile(path, 0);
    if (fd < 0) {
        return 0;
    }
    close(fd);
    return 1;
}

/*
 * Reads up to `size` bytes from the start of what is left of `fd`, going on after a signal;
 * returns how many arrived before the end of the file or an error.
 */
static inline size_t MRPReadInputFile(int fd, void* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, (char*)buffer + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += (size_t)got;
    }
    return done;
}

#ifdef __cplusplus
}
#endif

#endif
