// Scales every sample of the sound by a percentage change of its level.
#pragma once

#include "HXBuiltInEditFilter.h"

// ModifyOptions fills this from the filter and takes the level back only when the dialog is
// accepted.
struct HXVolumeSettings {
    int32_t level = 0; // percent change: the gain is (100 + level) / 100
};

class HXVolumeSoundFilter : public HXPcmSoundEditFilter {
public:
    static constexpr std::string_view kDialog = "Volume";
    // The lowest level gives a gain of 0, so the gain is never negative and the wave is never
    // inverted.
    static constexpr int32_t kMinLevel = -100;
    // A gain of 101.
    static constexpr int32_t kMaxLevel = 10000;

    HXVolumeSoundFilter();
    HXVolumeSoundFilter(const HXVolumeSoundFilter& other);

    bool Filter(void* data) override;
    bool ModifyOptions(HXWindow parent) override;
    void GetName(std::string& name) override;
    std::unique_ptr<HXEditFilter> Clone() override;

    bool SetOptionText(std::string_view text, std::string& error) override;
    std::string GetOptionText() const override;

    int32_t GetLevel() const;
    void SetLevel(int32_t level);

private:
    // Stays within kMinLevel and kMaxLevel because SetLevel clamps; use GetLevel, which takes the
    // lock.
    int32_t m_level = 0;
};
