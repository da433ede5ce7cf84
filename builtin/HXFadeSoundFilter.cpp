/*
 * Ramps the gain of PCM sound linearly across part of a segment, in 8-bit and 16-bit samples only.
 * SetFramePlace has to name the frame before Filter gets its sound, because Gain works out the
 * fade from that place and the length. Filter then scales the sound sample by sample, or copies it
 * unchanged where the frame lies outside the fade. The length and place are shared state, written
 * and read under the object's lock.
 */
#include "HXFadeSoundFilter.h"

#include <algorithm>
#include <cstring>

namespace {

void FillInfo(MRPEDITFILTERINFO& info, HXFadeSoundFilter::Direction direction) {
    const bool in = direction == HXFadeSoundFilter::Direction::In;
    FillEditFilterInfo(info, MRP_FILTER_SOUND, "Sound", in ? "Fade &In" : "Fade &Out",
                       in ? "Fade In" : "Fade Out", 0);
}

} // namespace

HXFadeSoundFilter::HXFadeSoundFilter(Direction direction) : m_direction(direction) {
    FillInfo(m_editInfo, direction);
}

// The length is read through the other filter's lock. The frame place is not carried over, so a
// copy starts at 0 of 0 frames until SetFramePlace is called on it.
HXFadeSoundFilter::HXFadeSoundFilter(const HXFadeSoundFilter& other)
    : HXExclusiveObject(), HXPcmSoundEditFilter(other), m_direction(other.m_direction),
      m_length(other.GetLength()) {
    FillInfo(m_editInfo, m_direction);
}

int32_t HXFadeSoundFilter::GetLength() const {
    HXExclusiveLock lock(*this);
    return m_length;
}

void HXFadeSoundFilter::SetLength(int32_t length) {
    HXExclusiveLock lock(*this);
    // A negative length becomes 0, which stands for the whole segment.
    m_length = std::clamp(length, 0, kMaxLength);
}

void HXFadeSoundFilter::SetFramePlace(int32_t frame, int32_t frames) {
    HXExclusiveLock lock(*this);
    m_frame = frame;
    m_frames = frames;
}

void HXFadeSoundFilter::GetName(std::string& name) {
    const int32_t length = GetLength();
    name = m_direction == Direction::In ? "Fade In" : "Fade Out";
    if (length > 0) {
        name += " over " + std::to_string(length) + (length == 1 ? " frame" : " frames");
    }
}

// Reads the members without locking; Filter holds the lock around its calls.
bool HXFadeSoundFilter::Gain(int64_t sample, int64_t samples, int64_t& numerator,
                             int64_t& denominator) const {
    // A segment with no frames counts as one, so the denominator can't become zero here.
    const int64_t frames = std::max(m_frames, 1);
    const int64_t length = m_length == 0 ? frames : std::min<int64_t>(m_length, frames);
    // Counts frames from the start of the fade. A fade out of 4 frames in a segment of 10 starts
    // at frame 6, so frame 5 gives -1 and keeps its full level.
    const int64_t into = m_direction == Direction::In ? m_frame : m_frame - (frames - length);
    if (into < 0 || into >= length) {
        return false;
    }
    // With 4 frames of 100 samples the denominator is 400. The first sample of a fade in gets
    // 0/400 and its last 399/400; a fade out runs from 399/400 to 0/400.
    denominator = length * samples;
    const int64_t position = into * samples + sample;
    // A fade in starts from silence; a fade out reaches it on the segment's last sample.
    numerator = m_direction == Direction::In ? position : denominator - 1 - position;
    return true;
}

bool HXFadeSoundFilter::Filter(void* data) {
    const MRPSOUNDFILTERDATA* record = PcmSoundFilterData(data);
    if (record == nullptr) {
        return false;
    }
    const MRPWAVEFORMATEX& format = *record->sourceFormat;
    const uint32_t bytes = format.wBitsPerSample / 8u;
    const uint32_t channels = std::max<uint32_t>(format.nChannels, 1);
    if ((bytes != 1 && bytes != 2) || format.wBitsPerSample % 8 != 0) {
        return false;
    }
    const std::size_t count = record->sourceLength / bytes;
    // Empty sound succeeds before the buffers are looked at, so they may be null in that case.
    if (count == 0) {
        return true;
    }
    if (record->source == nullptr || record->destination == nullptr) {
        return false;
    }
    // Held for the whole block, so a new length or place can't change the gain halfway through.
    HXExclusiveLock lock(*this);
    const auto* in = static_cast<const uint8_t*>(record->source);
    auto* out = static_cast<uint8_t*>(record->destination);
    // Channels of one sample frame share its gain.
    const auto samples = static_cast<int64_t>(std::max<std::size_t>(count / channels, 1));
    for (std::size_t i = 0; i < count; ++i) {
        int64_t numerator = 1;
        int64_t denominator = 1;
        const bool fading =
            Gain(static_cast<int64_t>(i / channels), samples, numerator, denominator);
        if (bytes == 1) {
            // 8-bit samples are unsigned with silence at 128, so the gain applies to the distance
            // from 128: at half gain 228 becomes 178.
            const int64_t s = int64_t{in[i]} - 128;
            out[i] = static_cast<uint8_t>((fading ? s * numerator / denominator : s) + 128);
        } else {
            int16_t s = 0;
            std::memcpy(&s, in + i * 2, 2);
            const auto v = static_cast<int16_t>(fading ? s * numerator / denominator : s);
            std::memcpy(out + i * 2, &v, 2);
        }
    }
    return true;
}

std::unique_ptr<HXEditFilter> HXFadeSoundFilter::Clone() {
    return std::make_unique<HXFadeSoundFilter>(*this);
}

bool HXFadeSoundFilter::SetOptionText(std::string_view text, std::string& error) {
    HXFilterOptionList options;
    // Starting from the current length keeps it when the key is missing. It is stored only after
    // every check has passed.
    int32_t length = GetLength();
    if (!options.Parse(text, error) ||
        !options.TakeInteger("length", 0, kMaxLength, length, error) ||
        !options.CheckAllTaken(error)) {
        return false;
    }
    SetLength(length);
    return true;
}

std::string HXFadeSoundFilter::GetOptionText() const {
    return "length=" + std::to_string(GetLength());
}
