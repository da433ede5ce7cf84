#include "HXReplacingFile.h"

#include "HXSavingTemporary.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Symbolic links followed before a chain counts as a loop, as the kernel counts them.
constexpr int kMaxLinks = 40;

bool WriteFully(int fd, const uint8_t* bytes, std::size_t size, off_t offset, bool positioned) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = positioned
                                    ? ::pwrite(fd, bytes + done, size - done, offset + off_t(done))
                                    : ::write(fd, bytes + done, size - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

mode_t ReplacedFileMode(const std::filesystem::path& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        return existing.st_mode & 07777;
    }
    return static_cast<mode_t>(NewFileMode());
}

} // namespace

void SyncFolderOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

bool PlaceTogether(std::span<const std::unique_ptr<HXReplacingFile>> files) {
    // Every file is on the disk under its temporary name already: what is left is a rename
    // per file, over in moments, and a flush of each folder once its files are in place (a
    // frame's name may be a link into another folder).
    std::filesystem::path previous;
    for (const std::unique_ptr<HXReplacingFile>& file : files) {
        const std::filesystem::path target = file->Target();
        if (!file->Place(false)) {
            return false;
        }
        if (!previous.empty() && previous.parent_path() != target.parent_path()) {
            SyncFolderOf(previous);
        }
        previous = target;
    }
    if (!previous.empty()) {
        SyncFolderOf(previous);
    }
    return true;
}

unsigned NewFileMode() {
    // Read without changing it: umask() would change it for every thread for a moment.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return 0666u & ~static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    return 0644u;
}

std::filesystem::path ResolveSaveTarget(const std::filesystem::path& name) {
    std::filesystem::path current = name;
    for (int links = 0; links <= kMaxLinks; ++links) {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(current, error);
        if (error || !std::filesystem::is_symlink(status)) {
            return current;
        }
        const std::filesystem::path link = std::filesystem::read_symlink(current, error);
        if (error) {
            return current;
        }
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    return {};
}

HXReplacingFile::~HXReplacingFile() {
    Abandon();
}

bool HXReplacingFile::Create(std::string_view target, std::string_view extension) {
    Abandon();
    if (target.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::filesystem::path resolved = ResolveSaveTarget(std::filesystem::path(target));
    if (resolved.empty()) {
        errno = ELOOP;
        return false;
    }
    // A rename over a device or a pipe would put a regular file in its place (in /dev, as
    // root); the user asked to write into a file, not to replace what is there.
    struct stat existing {};
    if (::lstat(resolved.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        errno = EEXIST;
        return false;
    }
    HXSweepSavingTemporariesOnce(resolved.parent_path());
    const std::string own = resolved.extension().string();
    m_temporary = HXTempFile::CreateForSave(resolved, extension.empty() ? own : extension);
    if (!m_temporary.IsValid()) {
        return false;
    }
    m_target = resolved;
    return true;
}

bool HXReplacingFile::Borrow(int fd) {
    Abandon();
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0 || ::ftruncate(fd, 0) != 0) {
        return false;
    }
    m_borrowed = fd;
    return true;
}

bool HXReplacingFile::Write(std::span<const uint8_t> bytes) {
    return IsOpen() && WriteFully(Descriptor(), bytes.data(), bytes.size(), 0, false);
}

bool HXReplacingFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
    return IsOpen() && WriteFully(Descriptor(), bytes.data(), bytes.size(), off_t(offset), true);
}

bool HXReplacingFile::Seal() {
    if (m_borrowed >= 0) {
        m_sealed = ::fsync(std::exchange(m_borrowed, -1)) == 0;
        return m_sealed;
    }
    if (!m_temporary.IsValid()) {
        return false;
    }
    bool ok = m_temporary.CloseDescriptor();
    // Whatever file has the name now: the one made here, or one the writer put in its place.
    const int fd = ::open(m_temporary.Path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat written {};
    ok = ok && fd >= 0 && ::fstat(fd, &written) == 0 && S_ISREG(written.st_mode);
    ok = ok &&
         ::fchmod(fd, m_mode >= 0 ? static_cast<mode_t>(m_mode) : ReplacedFileMode(m_target)) == 0;
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    if (!ok) {
        const int error = errno;
        Abandon();
        errno = error;
        return false;
    }
    m_sealed = true;
    return true;
}

bool HXReplacingFile::Place(bool syncFolder) {
    if (!m_sealed) {
        return false;
    }
    if (!m_temporary.IsValid()) {
        // A borrowed descriptor: the caller puts its file in place.
        m_sealed = false;
        return true;
    }
    if (::rename(m_temporary.Path().c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        Abandon();
        errno = error;
        return false;
    }
    m_temporary.Release();
    if (syncFolder) {
        SyncFolderOf(m_target);
    }
    m_target.clear();
    m_sealed = false;
    return true;
}

bool HXReplacingFile::ReachedFileSizeLimit() const {
    rlimit limit{};
    struct stat written {};
    return m_temporary.IsValid() && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
           limit.rlim_cur != RLIM_INFINITY && ::stat(m_temporary.Path().c_str(), &written) == 0 &&
           static_cast<rlim_t>(written.st_size) >= limit.rlim_cur;
}

void HXReplacingFile::Abandon() {
    m_borrowed = -1;
    m_sealed = false;
    m_temporary = HXTempFile();
    m_target.clear();
}

bool HXWriteFileReplacing(std::string_view path, std::span<const uint8_t> bytes,
                          std::optional<unsigned> mode) {
    HXReplacingFile file;
    if (!file.Create(path)) {
        return false;
    }
    if (mode) {
        file.SetMode(*mode);
    }
    return file.Write(bytes) && file.Commit();
}
