/*
 * Provides the answers an edit filter gives when its class overrides nothing: no capabilities, no
 * options, and stream calls that succeed without doing anything. The menu name and command id are
 * read under the object's lock.
 */
#include "HXEditFilter.h"

#include <cstring>

bool HXEditFilter::GetCaps(int32_t, bool& value) {
    value = false;
    return true;
}

bool HXEditFilter::ModifyOptions(HXWindow) {
    return false;
}

bool HXEditFilter::OpenStream(void*, void*) {
    return true;
}

bool HXEditFilter::CloseStream() {
    return true;
}

bool HXEditFilter::GetOutputFormat(const void*, void*) {
    return false;
}

bool HXEditFilter::SetSize(int32_t, int32_t) {
    return false;
}

bool HXEditFilter::SetPalette(const MRPRGBQUAD*, int32_t) {
    return false;
}

std::string HXEditFilter::GetModuleName() const {
    return {};
}

int32_t HXEditFilter::GetFilterIndex() const {
    return 0;
}

// Stops at the end of the field even if no terminator is there. Every ampersand is dropped, so
// "&Blur" gives "Blur" and "A&&B" gives "AB".
void HXEditFilter::GetName(std::string& name) {
    HXExclusiveLock lock(*this);
    const char* item = m_editInfo.item;
    const std::size_t length = strnlen(item, sizeof(m_editInfo.item));
    name.clear();
    for (std::size_t i = 0; i < length; ++i) {
        if (item[i] != '&') {
            name.push_back(item[i]);
        }
    }
}

// A query that fails counts as a capability the filter lacks.
bool HXEditFilter::HasCapability(int32_t code) {
    bool value = false;
    return GetCaps(code, value) && value;
}

uint32_t HXEditFilter::GetCommandId() const {
    HXExclusiveLock lock(*this);
    return m_commandId;
}

void HXEditFilter::SetCommandId(uint32_t id) {
    HXExclusiveLock lock(*this);
    m_commandId = id;
}
