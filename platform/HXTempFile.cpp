/*
 * Creates uniquely named files and ties each to an owning object that closes and deletes it unless
 * Release is called. The public creators choose a folder and a stem, and CreateNamed does the
 * checking and the creation for them all. The path marks ownership and the descriptor is tracked
 * apart from it, so a file can be closed early and still be deleted later.
 */
#include "HXTempFile.h"

#include "HXSavingTemporary.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kPrefix = "MRP";
constexpr std::string_view kSavePrefix = "MRP-saving-";
constexpr std::string_view kPattern = "XXXXXX";
constexpr std::size_t kMaxSuffix = 64;
constexpr std::size_t kNameMax = 255;

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

} // namespace

HXTempFile::~HXTempFile() {
    Discard();
}

// The source is left with an empty path and descriptor -1, so its destructor touches nothing.
HXTempFile::HXTempFile(HXTempFile&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_fd(std::exchange(other.m_fd, -1)) {}

HXTempFile& HXTempFile::operator=(HXTempFile&& other) noexcept {
    // Without this test a self-assignment would delete the object's own file in Discard.
    if (this != &other) {
        Discard();
        m_path = std::exchange(other.m_path, {});
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

HXTempFile HXTempFile::Create(std::string_view extension, const std::filesystem::path& directory) {
    return CreateNamed(directory.empty() ? TempDirectory() : directory, kPrefix, extension);
}

HXTempFile HXTempFile::CreateBeside(const std::filesystem::path& target,
                                    std::string_view extension) {
    return Create(extension, FolderOf(target));
}

HXTempFile HXTempFile::CreateForSave(const std::filesystem::path& target,
                                     std::string_view extension) {
    std::string name = target.filename().string();
    // The whole name must fit in NAME_MAX bytes; the target's part gives way, cut where no
    // UTF-8 sequence is split.
    const std::size_t suffix =
        extension.empty() ? 0 : extension.size() + (extension.front() == '.' ? 0 : 1);
    const std::string mark = HXSavingTemporaryMark();
    // With the mark "1234.5678-" and ".avi" this is 255 - 11 - 1 - 10 - 6 - 4 = 223 bytes. The cap
    // on the suffix keeps the unsigned subtraction from wrapping; CreateNamed refuses longer ones
    // anyway.
    const std::size_t room = kNameMax - kSavePrefix.size() - 1 - mark.size() - kPattern.size() -
                             std::min(suffix, kMaxSuffix);
    if (name.size() > room) {
        std::size_t cut = room;
        // name[cut] is the first byte dropped. If a three-byte character fills bytes 222 to 224
        // and room is 223, that byte is a continuation byte, so cut steps back to 222 and the
        // whole character goes.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    HXTempFile file =
        CreateNamed(FolderOf(target), std::string(kSavePrefix) + name + "-" + mark, extension);
    // Held while the file is written, so that no sweep takes it for one left behind.
    if (file.IsValid()) {
        (void)::flock(file.Descriptor(), LOCK_EX | LOCK_NB);
    }
    return file;
}

HXTempFile HXTempFile::CreateNamed(const std::filesystem::path& folder, std::string_view stem,
                                   std::string_view extension) {
    HXTempFile file;
    std::string suffix;
    if (!extension.empty() && extension.front() != '.') {
        suffix = ".";
    }
    suffix += extension;
    // The extension names a type, never a place; and mkstemps takes the suffix length as int.
    if (suffix.find('/') != std::string::npos || suffix.find('\0') != std::string::npos ||
        suffix.size() > kMaxSuffix || stem.find('/') != std::string_view::npos) {
        // Set by hand so that a refused name reports through errno as a failed mkostemps does.
        errno = EINVAL;
        return file;
    }
    std::string name = (folder / std::string(stem)).string();
    name += kPattern;
    name += suffix;
    // mkostemps overwrites the X characters in place, so it needs a writable, terminated buffer,
    // which afterwards holds the real name.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // O_EXCL and mode 0600; close-on-exec so that no program the editor starts inherits it.
    const int fd = ::mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        return file;
    }
    file.m_fd = fd;
    file.m_path = std::filesystem::path(buffer.data());
    return file;
}

bool HXTempFile::CloseDescriptor() {
    if (m_fd < 0) {
        return true;
    }
    // The member is cleared before closing, whatever close returns, so the same number is never
    // closed twice. A later call returns true, so an error is reported once.
    const int fd = std::exchange(m_fd, -1);
    return ::close(fd) == 0;
}

std::filesystem::path HXTempFile::Release() {
    // The result of closing is dropped here; a caller that needs it calls CloseDescriptor before
    // Release.
    CloseDescriptor();
    return std::exchange(m_path, {});
}

void HXTempFile::Discard() noexcept {
    CloseDescriptor();
    if (!m_path.empty()) {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, as this noexcept function
        // requires.
        std::filesystem::remove(m_path, ignored);
        m_path.clear();
    }
}

std::filesystem::path TempDirectory() {
    const char* value = std::getenv("TMPDIR");
    if (value != nullptr && *value != '\0') {
        std::error_code error;
        if (std::filesystem::is_directory(value, error)) {
            return value;
        }
    }
    return "/tmp";
}
