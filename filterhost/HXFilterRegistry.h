// Every filter the program knows, as prototypes that are never used themselves: each use
// works on a clone that its user owns. Built-in filters come first, plug-in filters after.
// Used from the user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "HXEditFilter.h"
#include "HXExportFilter.h"
#include "HXImportFilter.h"
#include "HXPluginProbe.h"

class HXFilterDLL;
class HXProgress;
class HXUserInterface;

class HXFilterRegistry {
public:
    // Stream mask the document opens files with: every stream type.
    static constexpr uint32_t kAllStreams = 0xFFFFFFFFu;

    // Starts empty; the built-in filters are registered by RegisterBuiltInFilters (builtin/).
    HXFilterRegistry();
    // Edit filters go first, then export and import filters, then the libraries they came from.
    ~HXFilterRegistry();
    HXFilterRegistry(const HXFilterRegistry&) = delete;
    HXFilterRegistry& operator=(const HXFilterRegistry&) = delete;

    // Built-in prototypes, in their fixed order. The first one that is not valid is dropped and
    // ends the registration of built-in filters: it and every later one are refused.
    bool RegisterBuiltIn(std::unique_ptr<HXImportFilter> filter);
    bool RegisterBuiltIn(std::unique_ptr<HXExportFilter> filter);
    bool RegisterBuiltIn(std::unique_ptr<HXEditFilter> filter);
    bool BuiltInRegistrationStopped() const { return m_builtInStopped; }

    // Plug-in adapters and their libraries, appended after the built-in filters. Filters that
    // are not valid are refused.
    bool AddImportFilter(std::unique_ptr<HXImportFilter> filter);
    bool AddExportFilter(std::unique_ptr<HXExportFilter> filter);
    bool AddEditFilter(std::unique_ptr<HXEditFilter> filter);
    void AddLibrary(std::shared_ptr<HXFilterDLL> library);

    // Loads every plug-in library of the folder, reporting refused libraries through ui; true
    // unless cancelled. Defined with the plug-in loader.
    bool LoadPlugins(std::string_view folder, HXUserInterface& ui, HXProgress* progress);
    // How LoadPlugins describes new libraries in a child process first; until this is called,
    // DefaultPluginProbeSettings().
    void SetPluginProbe(HXPluginProbeSettings settings) { m_probe = std::move(settings); }

    // `choice` is the open dialog's selection: 0 for all supported formats, n for the n-th
    // listed type, the number of listed types + 1 for all files (treated as 0).
    std::unique_ptr<HXImportFilter> CreateImportFilter(std::string_view path, int choice,
                                                       uint32_t mask);
    // `choice` 0: by the path's extension; n: the n-th export filter, if the extension fits.
    std::unique_ptr<HXExportFilter> CreateExportFilterForFile(std::string_view path, int choice);
    // The n-th (from 0) export filter handling a stream type of the mask; path not set.
    std::unique_ptr<HXExportFilter> CreateExportFilter(int n, uint32_t mask);
    std::unique_ptr<HXExportFilter> CreateDefaultExportFilter();
    // Position among the export filters handling the mask; -1 when none fits.
    int FindExportFilterIndex(std::string_view extension, uint32_t mask) const;
    std::unique_ptr<HXEditFilter> CreateEditFilter(uint32_t commandId);
    // The prototype itself; null when no filter has that command.
    HXEditFilter* FindEditFilter(uint32_t commandId) const;
    const MRPIMPORTINFO* GetImportInfo(int position) const;
    std::unique_ptr<HXEditFilter> CreateResizeFilter();
    std::unique_ptr<HXEditFilter> CreateTo8BitFilter();
    std::unique_ptr<HXEditFilter> CreateTo24BitFilter();

    // File-dialog filter lists: pairs of description and pattern, each NUL-terminated, with a
    // final NUL. The whole list for the mask:
    std::string BuildImportFilterString(uint32_t mask) const;
    std::string BuildExportFilterString(uint32_t mask) const;
    // The same into a caller's buffer, cut after the last whole pair that fits; false when no
    // filter pair fits (the buffer then holds an empty list when it has room for one).
    bool BuildImportFilterString(std::span<char> buffer, uint32_t mask) const;
    bool BuildExportFilterString(std::span<char> buffer, uint32_t mask) const;

    // For the menu builder: 1 at construction and at the start of every plug-in load.
    bool MenusDirty() const { return m_menusDirty != 0; }
    void SetMenusDirty(bool dirty) { m_menusDirty = dirty ? 1u : 0u; }

    // Hands a named option to every import filter; those that do not know it ignore it.
    void SetImportOptionText(std::string_view key, std::string_view value);

    const std::vector<std::unique_ptr<HXImportFilter>>& ImportFilters() const { return m_import; }
    const std::vector<std::unique_ptr<HXExportFilter>>& ExportFilters() const { return m_export; }
    const std::vector<std::unique_ptr<HXEditFilter>>& EditFilters() const { return m_edit; }

private:
    std::unique_ptr<HXEditFilter> CreateEditFilterWithCapability(int32_t code);

    // Declared first so that they are destroyed last.
    std::vector<std::shared_ptr<HXFilterDLL>> m_libraries;
    std::vector<std::unique_ptr<HXImportFilter>> m_import;
    std::vector<std::unique_ptr<HXExportFilter>> m_export;
    std::vector<std::unique_ptr<HXEditFilter>> m_edit;
    uint32_t m_menusDirty = 1;
    bool m_builtInStopped = false;
    std::optional<HXPluginProbeSettings> m_probe;
};
