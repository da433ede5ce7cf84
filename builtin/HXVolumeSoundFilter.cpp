/*
 * Multiplies PCM samples of 8, 16, 24 or 32 bits by a whole percentage and clamps the results to
 * the range of their width. The level is a change, so 0 leaves the sound as it is and -100
 * silences it. It can be set directly, through the dialog or from option text, and all three go
 * through SetLevel, which limits it under the lock. Filter turns it into a factor and picks the
 * loop for the sample width.
 */
#include "HXVolumeSoundFilter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "HXFilterDialogs.h"

namespace {

// Copies each sample through memcpy because the byte buffers need not be aligned for the sample
// type.
template <typename Sample>
void ScaleSigned(const uint8_t* in, uint8_t* out, std::size_t count, int64_t factor,
                 int64_t minimum, int64_t maximum) {
    for (std::size_t i = 0; i < count; ++i) {
        Sample s;
        std::memcpy(&s, in + i * sizeof(Sample), sizeof(Sample));
        // Computed in 64 bits so that the product can't overflow even for 32-bit samples at the
        // largest factor, 10100. At factor 150 a 16-bit sample of 30000 gives 45000 and is stored
        // as 32767 instead of wrapping to a negative value.
        const int64_t v = std::clamp<int64_t>(int64_t{s} * factor / 100, minimum, maximum);
        const auto stored = static_cast<Sample>(v);
        std::memcpy(out + i * sizeof(Sample), &stored, sizeof(Sample));
    }
}

// Packed little-endian 24-bit samples.
void Scale24(const uint8_t* in, uint8_t* out, std::size_t count, int64_t factor) {
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* p = in + i * 3;
        int32_t s = p[0] | (p[1] << 8) | (p[2] << 16);
        // Bit 23 is the sign, and subtracting 2^24 extends it to 32 bits: the bytes FF FF FF read
        // as 16777215 and become -1.
        if ((s & 0x800000) != 0) {
            s -= 0x1000000;
        }
        const int64_t v = std::clamp<int64_t>(int64_t{s} * factor / 100, -8388608, 8388607);
        const auto u = static_cast<uint32_t>(v);
        out[i * 3] = static_cast<uint8_t>(u);
        out[i * 3 + 1] = static_cast<uint8_t>(u >> 8);
        out[i * 3 + 2] = static_cast<uint8_t>(u >> 16);
    }
}

} // namespace

HXVolumeSoundFilter::HXVolumeSoundFilter() {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_SOUND, "Sound", "&Volume", "Volume", 4);
}

HXVolumeSoundFilter::HXVolumeSoundFilter(const HXVolumeSoundFilter& other)
    : HXExclusiveObject(), HXPcmSoundEditFilter(other), m_level(other.GetLevel()) {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_SOUND, "Sound", "&Volume", "Volume", 4);
}

int32_t HXVolumeSoundFilter::GetLevel() const {
    HXExclusiveLock lock(*this);
    return m_level;
}

void HXVolumeSoundFilter::SetLevel(int32_t level) {
    HXExclusiveLock lock(*this);
    m_level = std::clamp(level, kMinLevel, kMaxLevel);
}

bool HXVolumeSoundFilter::ModifyOptions(HXWindow parent) {
    // The dialog edits a copy, so a cancelled dialog leaves the level untouched.
    HXVolumeSettings working{GetLevel()};
    if (!Dialogs().RunFilterOptions(kDialog, parent, &working)) {
        return false;
    }
    SetLevel(working.level);
    return true;
}

void HXVolumeSoundFilter::GetName(std::string& name) {
    const int32_t level = GetLevel();
    char text[64];
    // The sign is carried by the wording, so -30 reads "Decrease Volume 30%". A level of 0 counts
    // as an increase.
    if (level < 0) {
        std::snprintf(text, sizeof(text), "Decrease Volume %d%%", -level);
    } else {
        std::snprintf(text, sizeof(text), "Increase Volume %d%%", level);
    }
    name = text;
}

bool HXVolumeSoundFilter::Filter(void* data) {
    const MRPSOUNDFILTERDATA* record = PcmSoundFilterData(data);
    if (record == nullptr) {
        return false;
    }
    const uint32_t bytes = record->sourceFormat->wBitsPerSample / 8u;
    if (bytes < 1 || bytes > 4 || record->sourceFormat->wBitsPerSample % 8 != 0) {
        return false;
    }
    const std::size_t count = record->sourceLength / bytes;
    if (count == 0) {
        return true;
    }
    if (record->source == nullptr || record->destination == nullptr) {
        return false;
    }
    // The level is read once, so the whole block gets one gain even if SetLevel runs meanwhile.
    // The factor lies between 0 and 10100.
    const int64_t factor = int64_t{GetLevel()} + 100;
    const auto* in = static_cast<const uint8_t*>(record->source);
    auto* out = static_cast<uint8_t*>(record->destination);
    switch (bytes) {
    case 1:
        for (std::size_t i = 0; i < count; ++i) {
            // 8-bit samples are unsigned around 128, so they are centred first and shifted back
            // afterwards. At factor 200 a sample of 200 is 72 from the centre, doubles to 144, is
            // clamped to 127 and stored as 255.
            const int64_t v = std::clamp<int64_t>((int64_t{in[i]} - 128) * factor / 100, -128, 127);
            out[i] = static_cast<uint8_t>(v + 128);
        }
        break;
    case 2:
        ScaleSigned<int16_t>(in, out, count, factor, -32768, 32767);
        break;
    case 3:
        Scale24(in, out, count, factor);
        break;
    default:
        // Only 4-byte samples get here, and they are taken as signed integers.
        ScaleSigned<int32_t>(in, out, count, factor, INT32_MIN, INT32_MAX);
        break;
    }
    return true;
}

std::unique_ptr<HXEditFilter> HXVolumeSoundFilter::Clone() {
    return std::make_unique<HXVolumeSoundFilter>(*this);
}

bool HXVolumeSoundFilter::SetOptionText(std::string_view text, std::string& error) {
    HXFilterOptionList options;
    // A text without the key keeps the present level, and a failed check returns before anything
    // is stored.
    int32_t level = GetLevel();
    if (!options.Parse(text, error) ||
        !options.TakeInteger("level", kMinLevel, kMaxLevel, level, error) ||
        !options.CheckAllTaken(error)) {
        return false;
    }
    SetLevel(level);
    return true;
}

std::string HXVolumeSoundFilter::GetOptionText() const {
    return "level=" + std::to_string(GetLevel());
}
