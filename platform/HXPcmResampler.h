// Rate, channel-count and sample-format changes of linear sound with libswresample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "HXAvOwners.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

struct HXSampleLayout {
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    int channels = 0;
    int rate = 0;
};

class HXPcmResampler {
public:
    // False when libswresample refuses the pair.
    bool Configure(const HXSampleLayout& in, const HXSampleLayout& out);
    bool IsConfigured() const { return m_context != nullptr; }
    const HXSampleLayout& Input() const { return m_in; }

    // Converts `samples` sample frames (planes as libswresample takes them: one for
    // interleaved formats) and appends what fits to out[written...]; the rest stays buffered.
    bool Push(const uint8_t* const* planes, int samples, std::span<uint8_t> out,
              std::size_t& written);

private:
    HXSwrPtr m_context;
    HXSampleLayout m_in;
    HXSampleLayout m_out;
    int m_outBlock = 0;
};
