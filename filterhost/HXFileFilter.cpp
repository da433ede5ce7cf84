/*
 * Binds a filter to a path and, if asked, deletes that file on destruction.
 */
#include "HXFileFilter.h"

#include <filesystem>
#include <system_error>

HXFileFilter::~HXFileFilter() {
    if (m_deleteFile != 0 && !m_path.empty()) {
        // The error_code overload keeps a failed delete from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
}

void HXFileFilter::SetFile(std::string_view path, bool deleteWhenDestroyed) {
    HXExclusiveLock lock(*this);
    m_path = std::string(path);
    m_deleteFile = deleteWhenDestroyed ? 1u : 0u;
}

std::string HXFileFilter::GetFile() const {
    HXExclusiveLock lock(*this);
    return m_path;
}

bool HXFileFilter::GetDeleteFile() const {
    HXExclusiveLock lock(*this);
    return m_deleteFile != 0;
}
