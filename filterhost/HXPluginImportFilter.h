// An import filter of a plug-in library, looking like any other import filter.
#pragma once

#include <memory>

#include "HXImportFilter.h"
#include "HXPluginFilter.h"

class HXPluginImportFilter : public HXImportFilter, public HXPluginFilter {
public:
    // Loads the library to read the filter's record and fill a fresh options block with the
    // plug-in's defaults; not valid when a required export is missing or the record is refused.
    HXPluginImportFilter(std::shared_ptr<HXFilterDLL> library, int32_t index);
    ~HXPluginImportFilter() override;

    // While the file is open the adapter holds one load of the library.
    bool Open() override;
    bool Close() override;
    bool GetStreamInfo(MRPSTREAMINFO* info, int stream) override;
    bool ReadData(std::span<MRPSTREAMDATA*> data, int32_t frame) override;
    bool GetStreamInfoSize(int stream, uint32_t& size) override;
    bool GetNearestKeyFrame(int stream, int32_t frame, int32_t& key) override;
    bool CanOpenFile(std::string_view path) override;
    bool HasOptions() override;
    bool ModifyOptions(HXWindow parent) override;
    // Through the plug-in's SetImportOptionText; the library keeps it across reloads.
    bool SetOptionText(std::string_view key, std::string_view value, std::string& error) override;
    // Starts from the plug-in's default options, not from this adapter's.
    std::unique_ptr<HXImportFilter> Clone(std::string_view path) override;

    bool HasAboutBox() override { return PluginHasAboutBox(); }
    bool DisplayAboutBox(HXWindow parent) override { return PluginDisplayAboutBox(parent); }
    bool Acquire() override { return HXPluginFilter::Acquire(); }
    bool Release() override { return HXPluginFilter::Release(); }

    // The block handed to the plug-in; null when the filter has no options.
    MRPFILTEROPTIONS* GetOptions() { return m_options.Get(); }

private:
    bool OpenForReading() const;

    MRPHANDLE m_pluginHandle = MRP_INVALID_HANDLE;
    HXPluginOptionsBlock m_options;
};
