// Reverses frames left to right.
#pragma once

#include "HXFlipEditFilter.h"

class HXMirrorEditFilter : public HXEditFilter, public HXBuiltInFilter, public HXOptionsFilter {
public:
    HXMirrorEditFilter();
    HXMirrorEditFilter(const HXMirrorEditFilter& other);

    bool GetCaps(int32_t code, bool& value) override;
    bool Filter(void* data) override;
    bool GetPreferredFormat(void* format) override { return GeometryPreferredFormat(format); }
    bool ModifyOptions(HXWindow) override { return true; }
    bool GetOutputFormat(const void* input, void* output) override;
    std::unique_ptr<HXEditFilter> Clone() override;

    bool SetOptionText(std::string_view text, std::string& error) override {
        return SetNoOptions(text, error);
    }
    std::string GetOptionText() const override { return {}; }
};
