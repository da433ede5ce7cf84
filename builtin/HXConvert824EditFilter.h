// Turns 8-bit palettized frames into 24-bit frames through their colour table.
#pragma once

#include "HXBuiltInEditFilter.h"

class HXConvert824EditFilter : public HXEditFilter, public HXBuiltInFilter, public HXOptionsFilter {
public:
    HXConvert824EditFilter();
    // Copies are what the script shows, so they carry the shorter name.
    HXConvert824EditFilter(const HXConvert824EditFilter& other);

    bool GetCaps(int32_t code, bool& value) override;
    bool Filter(void* data) override;
    bool GetPreferredFormat(void* format) override;
    bool ModifyOptions(HXWindow) override { return true; }
    bool GetOutputFormat(const void* input, void* output) override;
    std::unique_ptr<HXEditFilter> Clone() override;

    bool SetOptionText(std::string_view text, std::string& error) override {
        return SetNoOptions(text, error);
    }
    std::string GetOptionText() const override { return {}; }
};
