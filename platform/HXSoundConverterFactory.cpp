/*
 * Chooses how to turn one wave format into another and returns a converter for that route. Both
 * formats are parsed first; then equal linear formats are copied, other linear sources go straight
 * to the resampler, and compressed sources pass through a decoder whose frames feed a resampler.
 * The copy test comes before the target test, because a 24-bit or 64-bit target can only be met by
 * copying. The two resampling converters keep their resampler from one Convert call to the next,
 * so buffers of one stream must be passed in order.
 */
#include <cstring>
#include <vector>

#include "HXPcmResampler.h"
#include "HXSoundConverter.h"
#include "HXSoundDecoder.h"
#include "HXWaveFormat.h"

namespace {

// The sample format libswresample reads for linear sound. 24-bit samples have no packed
// format of their own and are widened to 32 bits first.
AVSampleFormat LinearSampleFormat(const HXWaveFormat& format) {
    if (format.IsFloat()) {
        return format.bitsPerSample == 64 ? AV_SAMPLE_FMT_DBL : AV_SAMPLE_FMT_FLT;
    }
    switch (format.bitsPerSample) {
    case 8:
        return AV_SAMPLE_FMT_U8;
    case 16:
        return AV_SAMPLE_FMT_S16;
    case 24:
    case 32:
        return AV_SAMPLE_FMT_S32;
    default:
        return AV_SAMPLE_FMT_NONE;
    }
}

// Gives the resampler's output layout, or nothing for a target it is not used for: compressed,
// 24-bit or 64-bit. 24 bits must be refused here, since LinearSampleFormat would answer with a
// 32-bit format and the output would have the wrong sample size.
std::optional<HXSampleLayout> TargetLayout(const HXWaveFormat& format) {
    if (!format.IsLinear() || format.bitsPerSample == 24 || format.bitsPerSample == 64) {
        return std::nullopt;
    }
    return HXSampleLayout{LinearSampleFormat(format), format.channels,
                          static_cast<int>(format.rate)};
}

// Same format on both sides: a stream that only changes its dependency flag.
class CopyConverter final : public HXSoundConverter {
public:
    // `block` is the size of a sample frame in bytes and must not be zero, as Convert divides by
    // it.
    explicit CopyConverter(std::size_t block) : m_block(block) {}
    bool Convert(std::span<const uint8_t> in, std::span<uint8_t> out,
                 std::size_t& written) override {
        // Rounded down to whole blocks so that no sample frame is split: with blocks of 4 and 10
        // bytes on both sides, 8 are copied.
        const std::size_t bytes = std::min(in.size(), out.size()) / m_block * m_block;
        std::memcpy(out.data(), in.data(), bytes);
        written = bytes;
        return true;
    }

private:
    std::size_t m_block;
};

// Linear sound in another layout or rate. The resampler arrives already configured for the source
// format, with 24-bit sources declared as 32-bit, so Convert has to widen those before every Push.
class LinearConverter final : public HXSoundConverter {
public:
    LinearConverter(const HXWaveFormat& from, HXPcmResampler resampler)
        : m_block(from.blockAlign), m_widen(from.IsPcm() && from.bitsPerSample == 24),
          m_resampler(std::move(resampler)) {}

    bool Convert(std::span<const uint8_t> in, std::span<uint8_t> out,
                 std::size_t& written) override {
        written = 0;
        const std::size_t samples = in.size() / m_block;
        // The frame count is passed on as an int; the limit of 268,435,455 keeps the cast below
        // well within range.
        if (samples > static_cast<std::size_t>(INT32_MAX) / 8) {
            return false;
        }
        const uint8_t* data = in.data();
        if (m_widen) {
            m_wide.resize(in.size() / 3 * 4);
            // Each 3-byte little-endian sample moves into the upper bytes of a 32-bit one, which
            // puts its sign bit in bit 31 and keeps its level relative to full scale. Bytes 56 34
            // 12 (hex), the sample 0x123456, become 0x12345600.
            for (std::size_t i = 0; i < in.size() / 3; ++i) {
                const uint32_t value = uint32_t{in[i * 3]} << 8 | uint32_t{in[i * 3 + 1]} << 16 |
                                       uint32_t{in[i * 3 + 2]} << 24;
                std::memcpy(m_wide.data() + i * 4, &value, 4);
            }
            data = m_wide.data();
        }
        // Packed formats interleave their channels, so a single plane holds them all.
        const uint8_t* planes[1] = {data};
        return m_resampler.Push(planes, static_cast<int>(samples), out, written);
    }

private:
    std::size_t m_block;
    bool m_widen;
    HXPcmResampler m_resampler;
    std::vector<uint8_t> m_wide;
};

// Compressed sound: the decoder calls the lambda in Convert once per decoded frame, and that
// pushes the frame through the resampler. One input buffer may yield no frame or several. A false
// from the lambda stops the decoding and becomes the result of Convert.
class DecodingConverter final : public HXSoundConverter {
public:
    DecodingConverter(std::unique_ptr<HXSoundDecoder> decoder, const HXSampleLayout& target)
        : m_decoder(std::move(decoder)), m_target(target) {}

    bool Convert(std::span<const uint8_t> in, std::span<uint8_t> out,
                 std::size_t& written) override {
        written = 0;
        return m_decoder->Decode(in, [&](const AVFrame& frame) {
            const HXSampleLayout layout{static_cast<AVSampleFormat>(frame.format),
                                        frame.ch_layout.nb_channels, frame.sample_rate};
            // The layout is taken from the first decoded frame, not from the wave format, because
            // the decoder picks its own sample format, often a planar one.
            if (!m_resampler.IsConfigured()) {
                if (!m_resampler.Configure(layout, m_target)) {
                    return false;
                }
            } else if (layout.format != m_resampler.Input().format ||
                       layout.channels != m_resampler.Input().channels ||
                       layout.rate != m_resampler.Input().rate) {
                // A decoder that changes its output mid-stream: start resampling afresh.
                if (!m_resampler.Configure(layout, m_target)) {
                    return false;
                }
            }
            // `extended_data` has a pointer for every plane, so planar frames of many channels
            // work as well as packed ones.
            return m_resampler.Push(frame.extended_data, frame.nb_samples, out, written);
        });
    }

private:
    std::unique_ptr<HXSoundDecoder> m_decoder;
    HXSampleLayout m_target;
    HXPcmResampler m_resampler;
};

// Compares two format blocks over the bytes that carry meaning and ignores whatever follows. Plain
// PCM (tag 1) ends after 16 bytes, so a 16-byte block equals an 18-byte one with the same fields.
// For other tags the 18-byte header and its extra bytes count.
bool SameSignificantBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    const bool pcm = a.size() >= 2 && a[0] == 1 && a[1] == 0;
    std::size_t length = 16;
    if (!pcm) {
        if (a.size() < 18) {
            return false;
        }
        // The extra size is a little-endian word at offset 16: bytes 22 and 0 give a length of 18
        // + 22 = 40.
        length = 18 + (a[16] | a[17] << 8);
    }
    return a.size() >= length && b.size() >= length && std::memcmp(a.data(), b.data(), length) == 0;
}

// The same samples laid out the same way under another tag (WAVE_FORMAT_EXTENSIBLE and its
// plain sub-format): copied as they are, which also serves sample sizes the resampler has no
// packed format for (24 bits).
bool SameLinearSamples(const HXWaveFormat& a, const HXWaveFormat& b) {
    return a.IsLinear() && a.tag == b.tag && a.channels == b.channels && a.rate == b.rate &&
           a.bitsPerSample == b.bitsPerSample && a.blockAlign == b.blockAlign;
}

} // namespace

// Follows the same order of tests as CreateSoundConverter, and the two must change together. A
// true is no guarantee: creation can still fail when the resampler is configured or the decoder
// opened.
bool CanConvertSound(std::span<const uint8_t> from, std::span<const uint8_t> to) {
    const auto source = ParseWaveFormat(from);
    const auto target = ParseWaveFormat(to);
    if (!source || !target) {
        return false;
    }
    // Equal bytes suffice only for a linear source; copying a compressed one would hand out
    // compressed data where linear sound is promised.
    if ((source->IsLinear() && SameSignificantBytes(from, to)) ||
        SameLinearSamples(*source, *target)) {
        return true;
    }
    return TargetLayout(*target) && (source->IsLinear() || HXSoundDecoder::CanDecode(*source));
}

std::unique_ptr<HXSoundConverter> CreateSoundConverter(std::span<const uint8_t> from,
                                                       std::span<const uint8_t> to) {
    const auto source = ParseWaveFormat(from);
    const auto target = ParseWaveFormat(to);
    if (!source || !target) {
        return nullptr;
    }
    if ((source->IsLinear() && SameSignificantBytes(from, to)) ||
        SameLinearSamples(*source, *target)) {
        return std::make_unique<CopyConverter>(source->blockAlign);
    }
    const auto targetLayout = TargetLayout(*target);
    if (!targetLayout) {
        return nullptr;
    }
    if (source->IsLinear()) {
        HXPcmResampler resampler;
        const HXSampleLayout in{LinearSampleFormat(*source), source->channels,
                                static_cast<int>(source->rate)};
        // Configured here and not at the first buffer, so that an unsupported pair shows up as a
        // null converter.
        if (!resampler.Configure(in, *targetLayout)) {
            return nullptr;
        }
        return std::make_unique<LinearConverter>(*source, std::move(resampler));
    }
    auto decoder = HXSoundDecoder::Open(*source);
    if (!decoder) {
        return nullptr;
    }
    return std::make_unique<DecodingConverter>(std::move(decoder), *targetLayout);
}
