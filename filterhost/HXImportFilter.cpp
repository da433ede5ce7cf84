/*
 * Gives import filters their common handling of the import and movie records, and the answers of a
 * filter without options. Neither record is handed out while the filter is not valid. The copying
 * overloads hold the lock while calling the pointer versions, which take it again, so it has to be
 * re-entrant.
 */
#include "HXImportFilter.h"

HXImportFilter::HXImportFilter(const HXImportFilter& other)
    : HXExclusiveObject(), HXFileFilter(other), HXMovieReader(other),
      m_importInfo(other.m_importInfo), m_movieInfo(other.m_movieInfo) {}

const MRPIMPORTINFO* HXImportFilter::GetImportInfo() {
    HXExclusiveLock lock(*this);
    return IsValid() ? &m_importInfo : nullptr;
}

bool HXImportFilter::GetImportInfo(MRPIMPORTINFO& info) {
    HXExclusiveLock lock(*this);
    const MRPIMPORTINFO* own = GetImportInfo();
    if (own == nullptr) {
        return false;
    }
    info = *own;
    return true;
}

MRPMOVIEINFO* HXImportFilter::GetMovieInfo() {
    HXExclusiveLock lock(*this);
    if (!IsValid()) {
        return nullptr;
    }
    // Each call on a closed filter opens the file anew. An open one is left alone, since closing
    // it here would end a reading in progress.
    if (!IsOpen()) {
        if (!Open()) {
            return nullptr;
        }
        Close();
    }
    return &m_movieInfo;
}

bool HXImportFilter::GetMovieInfo(MRPMOVIEINFO& info) {
    HXExclusiveLock lock(*this);
    const MRPMOVIEINFO* own = GetMovieInfo();
    if (own == nullptr) {
        return false;
    }
    info = *own;
    return true;
}

bool HXImportFilter::ModifyOptions(HXWindow) {
    return false;
}

bool HXImportFilter::HasOptions() {
    return false;
}

bool HXImportFilter::SetOptionText(std::string_view, std::string_view, std::string& error) {
    error = "this import filter has no options";
    return false;
}

bool HXImportFilter::IsOpen() const {
    HXExclusiveLock lock(*this);
    return m_handle != kClosed;
}
