#include "HXFilter.h"

#include "HXFilterDialogs.h"

HXFilter::HXFilter(const HXFilter& other) : HXExclusiveObject(), m_valid(other.m_valid) {}

bool HXFilter::IsValid() const {
    HXExclusiveLock lock(*this);
    return m_valid != 0;
}

bool HXFilter::HasAboutBox() {
    return true;
}

bool HXFilter::DisplayAboutBox(HXWindow parent) {
    return GetFilterDialogs().ShowApplicationAbout(parent);
}

bool HXFilter::Acquire() {
    return true;
}

bool HXFilter::Release() {
    return true;
}
