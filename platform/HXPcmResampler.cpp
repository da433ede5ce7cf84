/*
 * Converts linear sound through one libswresample context. Configure builds the context for a pair
 * of layouts, and Push then feeds it and appends the result to a buffer the caller owns, moving
 * the caller's write position on. The context keeps samples between calls, so blocks have to
 * arrive in stream order.
 */
#include "HXPcmResampler.h"

#include <algorithm>
#include <climits>

extern "C" {
#include <libavutil/channel_layout.h>
}

bool HXPcmResampler::Configure(const HXSampleLayout& in, const HXSampleLayout& out) {
    m_context.reset();
    AVChannelLayout inLayout;
    AVChannelLayout outLayout;
    av_channel_layout_default(&inLayout, in.channels);
    av_channel_layout_default(&outLayout, out.channels);
    SwrContext* context = nullptr;
    const int made = swr_alloc_set_opts2(&context, &outLayout, out.format, out.rate, &inLayout,
                                         in.format, in.rate, 0, nullptr);
    // The context has its own copies of the layouts, so both are released here before success or
    // failure is known.
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    HXSwrPtr owned(context);
    if (made < 0 || !owned || swr_init(owned.get()) < 0) {
        return false;
    }
    m_context = std::move(owned);
    m_in = in;
    m_out = out;
    // Bytes in one output sample frame: 16-bit stereo gives 2 * 2 = 4.
    m_outBlock = av_get_bytes_per_sample(out.format) * out.channels;
    return m_outBlock > 0;
}

bool HXPcmResampler::Push(const uint8_t* const* planes, int samples, std::span<uint8_t> out,
                          std::size_t& written) {
    if (!m_context || samples < 0 || written > out.size()) {
        return false;
    }
    // Only whole frames count as room: 4099 free bytes at 4 bytes a frame give 1024 frames.
    const std::size_t room = (out.size() - written) / static_cast<std::size_t>(m_outBlock);
    const int capacity = static_cast<int>(std::min<std::size_t>(room, INT_MAX));
    uint8_t* target = out.data() + written;
    // libswresample of this generation takes its input planes without the inner const.
    const auto input = const_cast<const uint8_t**>(samples == 0 ? nullptr : planes);
    // Null input with zero samples asks libswresample to drain what it still holds.
    const int converted = swr_convert(m_context.get(), &target, capacity, input, samples);
    if (converted < 0) {
        return false;
    }
    written += static_cast<std::size_t>(converted) * static_cast<std::size_t>(m_outBlock);
    return true;
}
