#include "HXExportFilter.h"

bool HXExportFilter::ModifyOptions(HXWindow) {
    return false;
}

bool HXExportFilter::HasOptions() {
    return false;
}

const MRPEXPORTINFO* HXExportFilter::GetExportInfo() const {
    HXExclusiveLock lock(*this);
    return IsValid() ? &m_exportInfo : nullptr;
}
