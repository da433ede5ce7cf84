// An export filter of a plug-in library, looking like any other export filter.
#pragma once

#include <memory>

#include "HXExportFilter.h"
#include "HXPluginFilter.h"

class HXPluginExportFilter : public HXExportFilter, public HXPluginFilter {
public:
    // Not valid when a required export is missing, the record is refused or the plug-in's
    // GetDefaultExportOptions answers false.
    HXPluginExportFilter(std::shared_ptr<HXFilterDLL> library, int32_t index);
    ~HXPluginExportFilter() override;

    // While the file is open the adapter holds one load of the library.
    bool Open(const MRPMOVIEINFO& movie, std::span<MRPSTREAMINFO* const> streams) override;
    bool Close() override;
    bool WriteData(std::span<MRPSTREAMDATA* const> data, int32_t frame) override;
    bool GetPreferredFormat(std::span<MRPSTREAMINFO* const> streams) override;
    bool HasOptions() override;
    bool ModifyOptions(HXWindow parent) override;
    // Through the plug-in's SetExportOptionText on a working copy of the options block.
    bool SetOptionText(std::string_view key, std::string_view value, std::string& error) override;
    // Starts from the plug-in's default options, not from this adapter's.
    std::unique_ptr<HXExportFilter> Clone(std::string_view path) override;

    bool HasAboutBox() override { return PluginHasAboutBox(); }
    bool DisplayAboutBox(HXWindow parent) override { return PluginDisplayAboutBox(parent); }
    bool Acquire() override { return HXPluginFilter::Acquire(); }
    bool Release() override { return HXPluginFilter::Release(); }

    bool IsOpen() const;
    MRPFILTEROPTIONS* GetOptions() { return m_options.Get(); }

private:
    MRPHANDLE m_pluginHandle = MRP_INVALID_HANDLE;
    HXPluginOptionsBlock m_options;
};
