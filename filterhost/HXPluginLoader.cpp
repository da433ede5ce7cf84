/*
 * Finds the shared libraries in a folder, has them tried in a child process, and registers the
 * filters of those that pass. LoadPlugins drives it: FindPluginLibraries gives the list,
 * ProbePluginLibraries one outcome per path, and LoadPluginLibrary takes each library whose
 * verdict is Described. Paths and outcomes are matched by index alone, so neither list may be
 * sorted or thinned out between those steps. The options budget is counted afresh from the
 * registry for each library, so it bounds all libraries together.
 */
#include "HXPluginLoader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <utility>

#include "HXFilterDLL.h"
#include "HXFilterRegistry.h"
#include "HXPluginEditFilter.h"
#include "HXPluginExportFilter.h"
#include "HXPluginImportFilter.h"
#include "HXPluginTrace.h"
#include "HXProgramFolders.h"
#include "HXProgress.h"
#include "HXUserInterface.h"

namespace fs = std::filesystem;

std::string GetPluginFolder() {
    const fs::path program = RunningProgramFolder();
    if (program.empty()) {
        return {};
    }
    return BesideOrInstalledFolder(program, "filters", InstalledFiltersFromProgram()).string();
}

std::vector<std::string> FindPluginLibraries(std::string_view folder) {
    std::vector<std::string> paths;
    std::error_code error;
    fs::directory_iterator entries(fs::path(folder), error);
    if (error) {
        return paths;
    }
    for (const fs::directory_entry& entry : entries) {
        // An entry whose type cannot be read counts as no regular file, so a dangling link is
        // passed over. The test follows links, so a link to a library is kept. Only the last
        // extension is compared: "a.so.1" has ".1" and is not taken.
        std::error_code ignored;
        if (entry.path().extension() == ".so" && entry.is_regular_file(ignored)) {
            paths.push_back(entry.path().string());
        }
    }
    // The directory's own order is arbitrary; name order makes the menus reproducible.
    std::sort(paths.begin(), paths.end());
    // The loader maps one file once whatever name it is given, so a second name for a file
    // would only register the same filters again: the first name in order stands for it.
    std::set<std::pair<dev_t, ino_t>> files;
    // A path is dropped when its device and inode pair is already in the set: with a.so and b.so
    // naming one file, a.so inserts the pair and b.so is erased. A path that stat cannot read is
    // kept.
    std::erase_if(paths, [&](const std::string& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 &&
               !files.insert({status.st_dev, status.st_ino}).second;
    });
    return paths;
}

std::string PluginsLeftOutMessage(std::span<const std::string> paths,
                                  std::span<const HXPluginProbeOutcome> outcomes,
                                  std::chrono::milliseconds timeout) {
    std::string lines;
    for (std::size_t i = 0; i < paths.size() && i < outcomes.size(); ++i) {
        // A verdict from the cache is not reported again, so the user hears of a library only when
        // the probe has just run on it.
        if (!outcomes[i].probedNow || outcomes[i].verdict == HXPluginVerdict::Described) {
            continue;
        }
        lines += "\n" + paths[i];
        // The timeout is rounded up to whole seconds, so a short one never reads as 0 s: 1500 ms
        // gives 2499 / 1000 = 2, and 10000 ms gives 10.
        lines += outcomes[i].verdict == HXPluginVerdict::Crashed
                     ? " (it crashed)"
                     : " (it did not answer within " +
                           std::to_string((timeout.count() + 999) / 1000) + " s)";
    }
    if (lines.empty()) {
        return {};
    }
    return "These plug-ins were left out: they crashed or stopped answering while they were "
           "being loaded, and would have ended the program." +
           lines + "\n\nA plug-in is tried again when its file changes.";
}

namespace {

// Options blocks of every registered prototype together (a clone makes its own block when it is
// used). Real filters keep a few hundred bytes; a library past this has a broken record.
constexpr uint64_t kMaxRegisteredOptionsBytes = 64u * 1024u * 1024u;

// The sum is 64 bits wide because the sizes are 32-bit values that plug-ins declare, and several
// large ones could wrap a 32-bit total and slip under the bound.
uint64_t RegisteredOptionsBytes(const HXFilterRegistry& registry) {
    uint64_t total = 0;
    for (const auto& filter : registry.ImportFilters()) {
        const MRPIMPORTINFO* info = filter->GetImportInfo();
        total += info != nullptr ? info->optionsSize : 0u;
    }
    for (const auto& filter : registry.ExportFilters()) {
        const MRPEXPORTINFO* info = filter->GetExportInfo();
        total += info != nullptr ? info->optionsSize : 0u;
    }
    for (const auto& filter : registry.EditFilters()) {
        total += filter->GetEditFilterInfo().optionsSize;
    }
    return total;
}

// These overloads let RegisterKind read the size in the same way for each adapter type. It calls
// them only for a filter that has passed Described and IsValid.
uint32_t OptionsSize(HXPluginImportFilter& filter) {
    return filter.GetImportInfo()->optionsSize;
}
uint32_t OptionsSize(HXPluginExportFilter& filter) {
    return filter.GetExportInfo()->optionsSize;
}
uint32_t OptionsSize(HXPluginEditFilter& filter) {
    return filter.GetEditFilterInfo().optionsSize;
}

// Registers the filters of one kind that the library declares, from index 0 up to the first
// index the plug-in does not describe, never more than kMaxPluginFiltersPerKind. False when the
// options budget ran out, which ends the library's registration.
template <class Adapter, class Add>
bool RegisterKind(const std::shared_ptr<HXFilterDLL>& library, const char* kind, int32_t declared,
                  uint64_t& optionsBytes, Add add) {
    const char* path = library->GetPath().c_str();
    int32_t count = std::max(declared, 0);
    if (count > kMaxPluginFiltersPerKind) {
        HXPluginTrace("Plugin %s declares %d %s filters; only the first %d are looked at\n", path,
                      declared, kind, kMaxPluginFiltersPerKind);
        count = kMaxPluginFiltersPerKind;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto filter = std::make_unique<Adapter>(library, i);
        // An index that is not described ends this kind only: the result is still true, so the
        // library's next kind gets its turn. A described but invalid filter is merely skipped, and
        // the indices after it are still tried.
        if (!filter->Described()) {
            HXPluginTrace("Plugin %s declares %d %s filters but does not describe number %d; "
                          "the rest are not looked at\n",
                          path, declared, kind, i);
            return true;
        }
        if (!filter->IsValid()) {
            continue;
        }
        const uint32_t size = OptionsSize(*filter);
        // Reaching the bound exactly is allowed: with 60 MiB in use a filter of 4 MiB is
        // registered, and one a byte larger is refused.
        if (optionsBytes + size > kMaxRegisteredOptionsBytes) {
            HXPluginTrace("Plugin %s: %s filter %d would take the filters' options past %llu "
                          "bytes; it and the library's later filters are not registered\n",
                          path, kind, i,
                          static_cast<unsigned long long>(kMaxRegisteredOptionsBytes));
            return false;
        }
        // The size was read before the move below, which leaves the local pointer empty.
        optionsBytes += size;
        add(std::move(filter));
    }
    return true;
}

} // namespace

bool LoadPluginLibrary(HXFilterRegistry& registry, const std::string& path, HXUserInterface& ui) {
    auto library = std::make_shared<HXFilterDLL>(path);
    HXLoadFailure reason = HXLoadFailure::CannotLoad;
    if (!library->Load(&reason)) {
        // The reason starts as CannotLoad, so the message box appears only when Load itself
        // reports NotValid.
        if (reason == HXLoadFailure::NotValid) {
            char text[4352];
            std::snprintf(text, sizeof(text), "Plugin: %s is not a valid Mirastel plugin filter.",
                          path.c_str());
            ui.MessageBox(text, HXButtons::Ok, HXMessageIcon::Stop);
        }
        return false;
    }
    registry.AddLibrary(library);
    const MRPPLUGININFO info = library->GetPluginInfo();
    uint64_t optionsBytes = RegisteredOptionsBytes(registry);
    bool budgetLeft = RegisterKind<HXPluginImportFilter>(
        library, "import", info.importFilters, optionsBytes,
        [&](auto filter) { registry.AddImportFilter(std::move(filter)); });
    // Once budgetLeft is false the short circuit keeps the later kinds from being tried. All three
    // calls share optionsBytes, so import filters use up room that export and edit filters would
    // need.
    budgetLeft =
        budgetLeft && RegisterKind<HXPluginExportFilter>(
                          library, "export", info.exportFilters, optionsBytes,
                          [&](auto filter) { registry.AddExportFilter(std::move(filter)); });
    budgetLeft = budgetLeft && RegisterKind<HXPluginEditFilter>(
                                   library, "edit", info.editFilters, optionsBytes,
                                   [&](auto filter) { registry.AddEditFilter(std::move(filter)); });
    // Pairs with the successful Load above. It stays last because the adapters are built and asked
    // for their descriptions in between, and it is reached even when the budget ran out.
    library->Unload();
    return true;
}

bool HXFilterRegistry::LoadPlugins(std::string_view folder, HXUserInterface& ui,
                                   HXProgress* progress) {
    // Set before anything can return early, because a run stopped halfway may already have
    // registered filters.
    SetMenusDirty(true);
    const std::vector<std::string> paths = FindPluginLibraries(folder);
    const int32_t count = static_cast<int32_t>(paths.size());
    if (progress != nullptr && !progress->SetRange(0, count)) {
        return false;
    }
    const HXPluginProbeSettings probe = m_probe ? *m_probe : DefaultPluginProbeSettings();
    // All libraries are probed before the first one is loaded into this process.
    const std::vector<HXPluginProbeOutcome> outcomes = ProbePluginLibraries(paths, probe);
    if (const std::string message = PluginsLeftOutMessage(paths, outcomes, probe.timeout);
        !message.empty()) {
        ui.MessageBox(message, HXButtons::Ok, HXMessageIcon::Exclamation);
    }
    int32_t accepted = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        // A false from the progress object ends the run. Libraries registered before that stay in
        // the registry.
        if (progress != nullptr && (!progress->SetPos(accepted) || !progress->SetText(path))) {
            return false;
        }
        // This also leaves out libraries whose bad verdict came from the cache, which the message
        // above does not list. Without a probe program every verdict is Described and nothing is
        // skipped here.
        if (outcomes[i].verdict != HXPluginVerdict::Described) {
            HXPluginTrace("Plugin %s left out: it %s when it was described\n", path.c_str(),
                          outcomes[i].verdict == HXPluginVerdict::Crashed ? "crashed" : "hung");
            continue;
        }
        if (LoadPluginLibrary(*this, path, ui)) {
            ++accepted;
        }
    }
    return progress == nullptr || progress->SetPos(accepted);
}
