/*
 * Answers questions about a plug-in library by loading it just for the answer, and passes longer
 * holds through Acquire and Release. Each successful Acquire needs its own Release.
 */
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

// The library must be non-null and loaded, which BindToLibrary sees to before it asks. An empty
// list answers true.
bool HXPluginFilter::HasExports(std::span<const HXPluginExport> required) const {
    for (HXPluginExport which : required) {
        if (!m_library->HasExport(which)) {
            return false;
        }
    }
    return true;
}

bool HXPluginFilter::PluginHasExport(HXPluginExport which) {
    if (m_library == nullptr) {
        return false;
    }
    // The load lasts until the return, so the export is looked up while the library is in memory.
    HXLibraryLoad load(*m_library);
    return load.Loaded() && m_library->HasExport(which);
}

bool HXPluginFilter::PluginHasAboutBox() {
    return PluginHasExport(HXPluginExport::DisplayAboutBox);
}

bool HXPluginFilter::PluginDisplayAboutBox(HXWindow parent) {
    return CallLoaded([&](HXFilterDLL& dll) { return dll.DisplayAboutBox(parent); });
}
