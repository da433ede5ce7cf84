#include "HXPluginLoader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "HXFilterDLL.h"
#include "HXFilterRegistry.h"
#include "HXPluginEditFilter.h"
#include "HXPluginExportFilter.h"
#include "HXPluginImportFilter.h"
#include "HXProgress.h"
#include "HXUserInterface.h"

namespace fs = std::filesystem;

std::string GetPluginFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) {
        return {};
    }
    return (program.parent_path() / "filters").string();
}

std::vector<std::string> FindPluginLibraries(std::string_view folder) {
    std::vector<std::string> paths;
    std::error_code error;
    fs::directory_iterator entries(fs::path(folder), error);
    if (error) {
        return paths;
    }
    for (const fs::directory_entry& entry : entries) {
        std::error_code ignored;
        if (entry.path().extension() == ".so" && entry.is_regular_file(ignored)) {
            paths.push_back(entry.path().string());
        }
    }
    // The directory's own order is arbitrary; name order makes the menus reproducible.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool LoadPluginLibrary(HXFilterRegistry& registry, const std::string& path) {
    auto library = std::make_shared<HXFilterDLL>(path);
    HXLoadFailure reason = HXLoadFailure::CannotLoad;
    if (!library->Load(&reason)) {
        if (reason == HXLoadFailure::NotValid) {
            char text[4352];
            std::snprintf(text, sizeof(text), "Plugin: %s is not a valid Mirastel plugin filter.",
                          path.c_str());
            GetUserInterface().MessageBox(text, HXButtons::Ok, HXMessageIcon::Stop);
        }
        return false;
    }
    registry.AddLibrary(library);
    const MRPPLUGININFO info = library->GetPluginInfo();
    for (int32_t i = 0; i < info.importFilters; ++i) {
        registry.AddImportFilter(std::make_unique<HXPluginImportFilter>(library, i));
    }
    for (int32_t i = 0; i < info.exportFilters; ++i) {
        registry.AddExportFilter(std::make_unique<HXPluginExportFilter>(library, i));
    }
    for (int32_t i = 0; i < info.editFilters; ++i) {
        registry.AddEditFilter(std::make_unique<HXPluginEditFilter>(library, i));
    }
    library->Unload();
    return true;
}

bool HXFilterRegistry::LoadPlugins(std::string_view folder, HXProgress* progress) {
    SetMenusDirty(true);
    const std::vector<std::string> paths = FindPluginLibraries(folder);
    const int32_t count = static_cast<int32_t>(paths.size());
    if (progress != nullptr && !progress->SetRange(0, count)) {
        return false;
    }
    int32_t accepted = 0;
    for (const std::string& path : paths) {
        if (progress != nullptr && (!progress->SetPos(accepted) || !progress->SetText(path))) {
            return false;
        }
        if (LoadPluginLibrary(*this, path)) {
            ++accepted;
        }
    }
    return progress == nullptr || progress->SetPos(accepted);
}
