// The six image effects of the "Effects" menu as edit filters: each copies the frame and lets
// the imaging module's kernel work on the copy.
#pragma once

#include "HXBuiltInEditFilter.h"

// Settings blocks the effect dialogs edit, in the units of the dialogs.
struct HXSharpenSettings {
    int32_t amount = 0; // -100 (strongest blur) to 100 (strongest sharpening)
};
struct HXStrengthSettings {
    int32_t strength = 3; // square size, 3 to 11
};
struct HXAddNoiseSettings {
    int32_t strength = 20; // 0 to 100
    int32_t channel = 0;   // 0 all, 1 red, 2 green, 3 blue
};
struct HXEmbossSettings {
    int32_t direction = 1; // light-source code, 0 to 7 (1 is north-west)
    int32_t depth = 50;    // 0 to 100
};

class HXLeadEditFilter : public HXEditFilter, public HXBuiltInFilter, public HXOptionsFilter {
public:
    bool GetCaps(int32_t code, bool& value) override;
    // Each frame from its input frame alone; the settings are read under the lock.
    bool CanFilterConcurrently() const override { return true; }
    bool Filter(void* data) override;
    bool GetPreferredFormat(void* format) override;
    bool ModifyOptions(HXWindow) override { return true; }
    bool GetOutputFormat(const void* input, void* output) override;

    // Works on the copy of the source already in `frame`, with the source's colour table.
    virtual bool ApplyEffect(HXPackedBitmap& frame) = 0;

protected:
    HXLeadEditFilter(std::string_view item, std::string_view description, uint32_t optionsSize);
    HXLeadEditFilter(const HXLeadEditFilter& other);

    // Runs the named dialog on a copy of the settings and keeps them only on OK.
    template <typename Settings>
    bool RunDialog(std::string_view dialog, HXWindow parent, Settings& settings,
                   bool (*valid)(const Settings&));
};

class HXSharpenLeadEditFilter : public HXLeadEditFilter {
public:
    static constexpr std::string_view kDialog = "Sharpen / Blur";
    HXSharpenLeadEditFilter();
    HXSharpenLeadEditFilter(const HXSharpenLeadEditFilter& other);
    bool ModifyOptions(HXWindow parent) override;
    bool ApplyEffect(HXPackedBitmap& frame) override;
    std::unique_ptr<HXEditFilter> Clone() override;
    bool SetOptionText(std::string_view text, std::string& error) override;
    std::string GetOptionText() const override;
    HXSharpenSettings GetSettings() const;

private:
    HXSharpenSettings m_settings;
};

// Soften and reduce noise share a dialog and a setting: the size of the square.
class HXSquareLeadEditFilter : public HXLeadEditFilter {
public:
    static constexpr std::string_view kDialog = "Soften";
    bool ModifyOptions(HXWindow parent) override;
    bool SetOptionText(std::string_view text, std::string& error) override;
    std::string GetOptionText() const override;
    HXStrengthSettings GetSettings() const;

protected:
    using HXLeadEditFilter::HXLeadEditFilter;
    HXSquareLeadEditFilter(const HXSquareLeadEditFilter& other);
    HXStrengthSettings m_settings;
};

class HXSoftenLeadEditFilter : public HXSquareLeadEditFilter {
public:
    HXSoftenLeadEditFilter();
    HXSoftenLeadEditFilter(const HXSoftenLeadEditFilter& other);
    bool ApplyEffect(HXPackedBitmap& frame) override;
    std::unique_ptr<HXEditFilter> Clone() override;
};

class HXReduceNoiseLeadEditFilter : public HXSquareLeadEditFilter {
public:
    static constexpr std::string_view kDialog = "Reduce Noise";
    HXReduceNoiseLeadEditFilter();
    HXReduceNoiseLeadEditFilter(const HXReduceNoiseLeadEditFilter& other);
    bool ModifyOptions(HXWindow parent) override;
    bool ApplyEffect(HXPackedBitmap& frame) override;
    std::unique_ptr<HXEditFilter> Clone() override;
};

class HXAddNoiseLeadEditFilter : public HXLeadEditFilter {
public:
    static constexpr std::string_view kDialog = "Add Noise";
    HXAddNoiseLeadEditFilter();
    HXAddNoiseLeadEditFilter(const HXAddNoiseLeadEditFilter& other);
    bool ModifyOptions(HXWindow parent) override;
    bool ApplyEffect(HXPackedBitmap& frame) override;
    std::unique_ptr<HXEditFilter> Clone() override;
    bool SetOptionText(std::string_view text, std::string& error) override;
    std::string GetOptionText() const override;
    HXAddNoiseSettings GetSettings() const;

private:
    HXAddNoiseSettings m_settings;
};

class HXNegativeLeadEditFilter : public HXLeadEditFilter {
public:
    HXNegativeLeadEditFilter();
    HXNegativeLeadEditFilter(const HXNegativeLeadEditFilter& other);
    bool ApplyEffect(HXPackedBitmap& frame) override;
    std::unique_ptr<HXEditFilter> Clone() override;
    bool SetOptionText(std::string_view text, std::string& error) override;
    std::string GetOptionText() const override { return {}; }
};

class HXEmbossLeadEditFilter : public HXLeadEditFilter {
public:
    static constexpr std::string_view kDialog = "Emboss";
    HXEmbossLeadEditFilter();
    HXEmbossLeadEditFilter(const HXEmbossLeadEditFilter& other);
    bool ModifyOptions(HXWindow parent) override;
    bool ApplyEffect(HXPackedBitmap& frame) override;
    std::unique_ptr<HXEditFilter> Clone() override;
    bool SetOptionText(std::string_view text, std::string& error) override;
    std::string GetOptionText() const override;
    HXEmbossSettings GetSettings() const;

private:
    HXEmbossSettings m_settings;
};
