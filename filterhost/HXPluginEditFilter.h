// An edit filter of a plug-in library, looking like any other edit filter.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HXEditFilter.h"
#include "HXPluginFilter.h"

class HXPluginEditFilter : public HXEditFilter, public HXPluginFilter {
public:
    // Reads the record and every capability answer once; not valid when a required export is
    // missing, the record is refused or the options size is 1 to 3 (no room for the size word).
    HXPluginEditFilter(std::shared_ptr<HXFilterDLL> library, int32_t index);
    // Closes a stream left open, whatever its nesting.
    ~HXPluginEditFilter() override;

    bool GetCaps(int32_t code, bool& value) override;
    bool Filter(void* data) override;
    bool GetPreferredFormat(void* format) override;
    bool GetOutputFormat(const void* input, void* output) override;
    // Nested: only the first open reaches the plug-in and loads the library, only the last
    // close reaches it again and unloads.
    bool OpenStream(void* input, void* output) override;
    bool CloseStream() override;
    bool SetSize(int32_t width, int32_t height) override;
    bool SetPalette(const MRPRGBQUAD* colours, int32_t count) override;
    bool ModifyOptions(HXWindow parent) override;
    // One named option through the plug-in's SetFilterOptionText on a working copy of the
    // options block; false, with a one-line error, when refused or not offered.
    bool SetOptionText(std::string_view key, std::string_view value, std::string& error);
    std::string GetModuleName() const override;
    int32_t GetFilterIndex() const override;
    // Starts from the plug-in's default options, not from this adapter's.
    std::unique_ptr<HXEditFilter> Clone() override;

    bool HasAboutBox() override { return PluginHasAboutBox(); }
    bool DisplayAboutBox(HXWindow parent) override { return PluginDisplayAboutBox(parent); }
    bool Acquire() override { return HXPluginFilter::Acquire(); }
    bool Release() override { return HXPluginFilter::Release(); }

    int GetStreamOpenCount() const;
    MRPFILTEROPTIONS* GetOptions() { return m_options.Get(); }
    // A copy of the options block as it is now (empty for a filter without one), taken under
    // the filter's lock; for telling whether a dialog changed the settings.
    std::vector<uint8_t> CopyOptionsBytes();
    // The plug-in's named options for the block as it is now, through its GetFilterOptionText;
    // false without that export or when the plug-in cannot say them.
    bool GetOptionText(std::string& text);

private:
    int m_streamOpen = 0;
    HXPluginOptionsBlock m_options;
    std::array<uint8_t, MRP_CAP_COUNT> m_caps{};
};
