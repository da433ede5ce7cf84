#include "HXPluginFilter.h"

#include <utility>

HXPluginFilter::HXPluginFilter(std::shared_ptr<HXFilterDLL> library, int32_t index)
    : m_library(std::move(library)), m_index(index) {}

bool HXPluginFilter::Acquire() {
    return m_library != nullptr && m_library->Load();
}

bool HXPluginFilter::Release() {
    return m_library != nullptr && m_library->Unload();
}

bool HXPluginFilter::PluginHasAboutBox() {
    if (m_library == nullptr) {
        return false;
    }
    HXLibraryLoad load(*m_library);
    return load.Loaded() && m_library->HasExport(HXPluginExport::DisplayAboutBox);
}

bool HXPluginFilter::PluginDisplayAboutBox(HXWindow parent) {
    if (m_library == nullptr) {
        return false;
    }
    HXLibraryLoad load(*m_library);
    return load.Loaded() && m_library->HasExport(HXPluginExport::DisplayAboutBox) &&
           MRP_BOOL16_OK(m_library->DisplayAboutBox(parent));
}
