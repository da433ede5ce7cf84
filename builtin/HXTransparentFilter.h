// Overlay and underlay: every frame combined with one still image, where one layer's
// transparent colour (or palette index) lets the other show through. The result is 24-bit.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "HXBuiltInEditFilter.h"
#include "HXTransparentSettings.h"

class HXTransparentFilter : public HXEditFilter, public HXBuiltInFilter, public HXOptionsFilter {
public:
    static constexpr std::string_view kDialog = "Overlay";

    bool GetCaps(int32_t code, bool& value) override;
    bool Filter(void* data) override;
    bool GetPreferredFormat(void* format) override;
    bool ModifyOptions(HXWindow parent) override;
    bool OpenStream(void* input, void* output) override;
    bool CloseStream() override;
    bool GetOutputFormat(const void* input, void* output) override;
    void GetName(std::string& name) override;

    bool SetOptionText(std::string_view text, std::string& error) override;
    std::string GetOptionText() const override;

    // `input` is always null in what is kept and returned.
    HXTransparentSettings GetSettings() const;
    void SetSettings(const HXTransparentSettings& settings);
    // The frame format the next options dialog is shown for. GetPreferredFormat and OpenStream
    // remember theirs as well, so reopening the options of an applied filter needs no call.
    void SetInputFormat(const MRPIMAGEDATAFORMAT& format);
    void SetInputFormat(const void* format) override;
    std::optional<MRPIMAGEDATAFORMAT> GetInputFormat() const;
    bool StillOnTop() const { return m_stillOnTop; }

protected:
    explicit HXTransparentFilter(bool stillOnTop);

private:
    bool Combine(const HXPackedBitmap& frame, HXPackedBitmap& destination) const;
    void RememberInput(const void* format);

    HXTransparentSettings m_settings;
    std::optional<MRPIMAGEDATAFORMAT> m_input;
    std::unique_ptr<HXPackedBitmap> m_still;
    bool m_stillOnTop;
    bool m_ready = false;
};

class HXOverlayEditFilter : public HXTransparentFilter {
public:
    HXOverlayEditFilter();
    HXOverlayEditFilter(const HXOverlayEditFilter& other);
    std::unique_ptr<HXEditFilter> Clone() override;
};

class HXUnderlayEditFilter : public HXTransparentFilter {
public:
    static constexpr std::string_view kDialog = "Underlay";
    HXUnderlayEditFilter();
    HXUnderlayEditFilter(const HXUnderlayEditFilter& other);
    std::unique_ptr<HXEditFilter> Clone() override;
};
