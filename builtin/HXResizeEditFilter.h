// Scales frames to a new width and height, by the nearest pixel or resampled.
#pragma once

#include "HXBuiltInEditFilter.h"

// The settings the resize dialog edits.
struct HXResizeSettings {
    int32_t width = 320;
    int32_t height = 240;
    int32_t resample = 1; // 1 resample, 0 nearest pixel, -1 resampling not available
};

class HXResizeEditFilter : public HXEditFilter, public HXBuiltInFilter, public HXOptionsFilter {
public:
    static constexpr std::string_view kDialog = "Resize";

    HXResizeEditFilter();
    // Takes the header's size; resampling is offered only for 24-bit movies.
    explicit HXResizeEditFilter(const MRPBITMAPINFOHEADER& header);
    HXResizeEditFilter(const HXResizeEditFilter& other);

    bool GetCaps(int32_t code, bool& value) override;
    // Each frame from its input frame alone; the settings are read under the lock.
    bool CanFilterConcurrently() const override { return true; }
    bool Filter(void* data) override;
    bool GetPreferredFormat(void* format) override { return GeometryPreferredFormat(format); }
    bool ModifyOptions(HXWindow parent) override;
    bool GetOutputFormat(const void* input, void* output) override;
    bool SetSize(int32_t width, int32_t height) override;
    void GetName(std::string& name) override;
    std::unique_ptr<HXEditFilter> Clone() override;

    bool SetOptionText(std::string_view text, std::string& error) override;
    std::string GetOptionText() const override;

    HXResizeSettings GetSettings() const;

private:
    HXResizeSettings m_settings;
};
