/*
 * Lets an export filter without options refuse every attempt to set them.
 */
#include "HXExportFilter.h"

bool HXExportFilter::ModifyOptions(HXWindow) {
    return false;
}

bool HXExportFilter::HasOptions() {
    return false;
}

bool HXExportFilter::SetOptionText(std::string_view, std::string_view, std::string& error) {
    error = "this export filter has no options";
    return false;
}

// The pointer leads into this filter, so it must not outlive it.
const MRPEXPORTINFO* HXExportFilter::GetExportInfo() const {
    HXExclusiveLock lock(*this);
    return IsValid() ? &m_exportInfo : nullptr;
}
