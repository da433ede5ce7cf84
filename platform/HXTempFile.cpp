#include "HXTempFile.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kPrefix = "MRP";
constexpr std::string_view kPattern = "XXXXXX";

} // namespace

HXTempFile::~HXTempFile() {
    Discard();
}

HXTempFile::HXTempFile(HXTempFile&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_fd(std::exchange(other.m_fd, -1)) {}

HXTempFile& HXTempFile::operator=(HXTempFile&& other) noexcept {
    if (this != &other) {
        Discard();
        m_path = std::exchange(other.m_path, {});
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

HXTempFile HXTempFile::Create(std::string_view extension, const std::filesystem::path& directory) {
    HXTempFile file;
    std::string suffix;
    if (!extension.empty() && extension.front() != '.') {
        suffix = ".";
    }
    suffix += extension;
    // The extension names a type, never a place; and mkstemps takes the suffix length as int.
    if (suffix.find('/') != std::string::npos || suffix.find('\0') != std::string::npos ||
        suffix.size() > 64) {
        return file;
    }
    const std::filesystem::path folder = directory.empty() ? TempDirectory() : directory;
    std::string name = (folder / std::string(kPrefix)).string();
    name += kPattern;
    name += suffix;
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // mkstemps creates the file with O_EXCL and mode 0600.
    const int fd = ::mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        return file;
    }
    file.m_fd = fd;
    file.m_path = std::filesystem::path(buffer.data());
    return file;
}

HXTempFile HXTempFile::CreateBeside(const std::filesystem::path& target,
                                    std::string_view extension) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    return Create(extension, folder);
}

void HXTempFile::CloseDescriptor() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

std::filesystem::path HXTempFile::Release() {
    CloseDescriptor();
    return std::exchange(m_path, {});
}

void HXTempFile::Discard() noexcept {
    CloseDescriptor();
    if (!m_path.empty()) {
        std::error_code ignored;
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
