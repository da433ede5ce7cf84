/*
 * Holds the defaults a filter keeps unless it overrides them, with its about box shown through
 * Dialogs().
 */
#include "HXFilter.h"

#include "HXFilterDialogs.h"

// Only the flag and the dialogs pointer are taken over; the lockable base starts afresh.
HXFilter::HXFilter(const HXFilter& other)
    : HXExclusiveObject(), m_valid(other.m_valid), m_dialogs(other.m_dialogs) {}

HXFilterDialogs& HXFilter::Dialogs() const {
    // Stateless, so one shared instance serves every filter without dialogs of its own.
    static HXFilterDialogs none;
    return m_dialogs != nullptr ? *m_dialogs : none;
}

bool HXFilter::IsValid() const {
    HXExclusiveLock lock(*this);
    return m_valid != 0;
}

bool HXFilter::HasAboutBox() {
    return true;
}

bool HXFilter::DisplayAboutBox(HXWindow parent) {
    return Dialogs().ShowApplicationAbout(parent);
}

bool HXFilter::Acquire() {
    return true;
}

bool HXFilter::Release() {
    return true;
}
