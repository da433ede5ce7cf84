// Turns frames upside down.
#pragma once

#include "HXBuiltInEditFilter.h"

// Shared by flip and mirror: 8-bit frames stay 8-bit, any other depth is asked as 24 bits.
bool GeometryPreferredFormat(void* format);
// Same depth and size, uncompressed, whole bytes per pixel.
bool SameGeometry(const HXFilterFrames& frames);

class HXFlipEditFilter : public HXEditFilter, public HXBuiltInFilter, public HXOptionsFilter {
public:
    HXFlipEditFilter();
    HXFlipEditFilter(const HXFlipEditFilter& other);

    bool GetCaps(int32_t code, bool& value) override;
    bool Filter(void* data) override;
    bool GetPreferredFormat(void* format) override { return GeometryPreferredFormat(format); }
    bool ModifyOptions(HXWindow) override { return true; }
    bool GetOutputFormat(const void* input, void* output) override;
    std::unique_ptr<HXEditFilter> Clone() override;

    bool SetOptionText(std::string_view text, std::string& error) override;
    std::string GetOptionText() const override { return {}; }
};

// Options of a filter that has none: only the empty text is accepted.
bool SetNoOptions(std::string_view text, std::string& error);
