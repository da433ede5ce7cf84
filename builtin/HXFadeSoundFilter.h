// Fade In and Fade Out: the sound of a segment rises from silence over its first frames, or
// falls to silence over its last ones. The length is a number of frames; 0 fades over the
// whole segment.
#pragma once

#include "HXBuiltInEditFilter.h"

class HXFadeSoundFilter : public HXPcmSoundEditFilter {
public:
    enum class Direction { In, Out };
    static constexpr int32_t kMaxLength = 1000000;

    explicit HXFadeSoundFilter(Direction direction);
    HXFadeSoundFilter(const HXFadeSoundFilter& other);

    bool Filter(void* data) override;
    // No dialog: the fade runs over the selection as it is; its length is a named option.
    bool ModifyOptions(HXWindow) override { return true; }
    void SetFramePlace(int32_t frame, int32_t frames) override;
    void GetName(std::string& name) override;
    std::unique_ptr<HXEditFilter> Clone() override;

    bool SetOptionText(std::string_view text, std::string& error) override;
    std::string GetOptionText() const override;

    int32_t GetLength() const;
    void SetLength(int32_t length);

private:
    // The gain at sample frame `sample` of `samples` in the current frame, as a fraction
    // numerator / denominator; false when the frame is outside the fade (gain 1).
    bool Gain(int64_t sample, int64_t samples, int64_t& numerator, int64_t& denominator) const;

    Direction m_direction;
    int32_t m_length = 0;
    int32_t m_frame = 0;
    int32_t m_frames = 0;
};

class HXFadeInSoundFilter : public HXFadeSoundFilter {
public:
    HXFadeInSoundFilter() : HXFadeSoundFilter(Direction::In) {}
};

class HXFadeOutSoundFilter : public HXFadeSoundFilter {
public:
    HXFadeOutSoundFilter() : HXFadeSoundFilter(Direction::Out) {}
};
