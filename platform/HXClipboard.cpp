/*
 * Keeps the path of one movie file under a mutex and, when it owns the file, deletes it on
 * replacement, emptying or destruction.
 */
#include "HXClipboard.h"

#include <system_error>

HXMemoryClipboard::~HXMemoryClipboard() {
    Empty();
}

bool HXMemoryClipboard::PutMovieFile(const std::filesystem::path& file, bool owned) {
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    // Putting the same file again must not drop it first, since that would delete an owned file
    // just as it is offered.
    if (file != m_file) {
        DropLocked();
    }
    m_file = file;
    m_owned = owned;
    return true;
}

std::optional<std::filesystem::path> HXMemoryClipboard::GetMovieFile() const {
    std::lock_guard lock(m_mutex);
    std::error_code error;
    if (m_file.empty() || !std::filesystem::is_regular_file(m_file, error)) {
        return std::nullopt;
    }
    return m_file;
}

void HXMemoryClipboard::Empty() {
    std::lock_guard lock(m_mutex);
    DropLocked();
}

// The caller must already hold m_mutex, which cannot be locked twice.
void HXMemoryClipboard::DropLocked() {
    if (m_owned && !m_file.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_file, ignored);
    }
    m_file.clear();
    m_owned = false;
}
