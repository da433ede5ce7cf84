/*
 * Converts sound buffers between two wave formats that are copied out of their descriptions at
 * construction, so the descriptions need not outlive the call. Whether the pair can be converted
 * is settled there too, but the converter itself exists only between the first Open and the
 * matching last Close. Convert therefore works only on an opened stream, and hands the valid bytes
 * of one buffer to the converter with the full capacity of the other as room.
 */
#include "HXSoundConversionStream.h"

#include "HXSoundBuffer.h"
#include "HXStreamInfo.h"

namespace {

// The whole format block of a sound description (header and extra bytes), bounded by the
// record's length; empty when the record cannot hold what its format says.
std::vector<uint8_t> FormatBytes(const MRPSTREAMINFO* info) {
    const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(info);
    if (format == nullptr) {
        return {};
    }
    const std::size_t length = format->wFormatTag == MRP_WAVE_FORMAT_PCM
                                   ? sizeof(MRPWAVEFORMATEX)
                                   : sizeof(MRPWAVEFORMATEX) + format->cbSize;
    if (MRP_STREAMINFO_FORMAT_OFFSET + length > MRPStreamInfoLength(info)) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(format);
    std::vector<uint8_t> copy(bytes, bytes + length);
    if (format->wFormatTag == MRP_WAVE_FORMAT_PCM) {
        copy[16] = copy[17] = 0; // only the first 16 bytes of a PCM format count
    }
    return copy;
}

} // namespace

HXSoundConversionStream::HXSoundConversionStream(const MRPSTREAMINFO* from, const MRPSTREAMINFO* to)
    : m_source(FormatBytes(from)), m_target(FormatBytes(to)) {
    m_canConvert = !m_source.empty() && !m_target.empty() && CanConvertSound(m_source, m_target);
}

HXSoundConversionStream::~HXSoundConversionStream() = default;

bool HXSoundConversionStream::Open() {
    if (!m_canConvert) {
        return false;
    }
    if (m_openCount == 0) {
        m_converter = CreateSoundConverter(m_source, m_target);
        // A failed creation leaves the count at 0, so a failed Open must not be paired with a
        // Close.
        if (!m_converter) {
            return false;
        }
    }
    ++m_openCount;
    return true;
}

bool HXSoundConversionStream::Close() {
    if (m_openCount == 0) {
        return false;
    }
    if (--m_openCount == 0) {
        m_converter.reset();
    }
    return true;
}

bool HXSoundConversionStream::Convert(HXStreamBuffer& inBuffer, HXStreamBuffer& outBuffer,
                                      bool /*hurry*/) {
    // The kinds are checked before the casts below, which have no check of their own. One buffer
    // cannot serve as both input and output.
    if (!m_converter || inBuffer.Kind() != MRP_STREAM_SOUND ||
        outBuffer.Kind() != MRP_STREAM_SOUND || &inBuffer == &outBuffer) {
        return false;
    }
    auto& in = static_cast<HXSoundBuffer&>(inBuffer);
    auto& out = static_cast<HXSoundBuffer&>(outBuffer);
    if (!in.IsValid() || !out.IsValid()) {
        return false;
    }
    std::size_t written = 0;
    const bool converted = m_converter->Convert({in.GetData(), in.GetValidLength()},
                                                {out.GetData(), out.GetCapacityBytes()}, written);
    // A failure sets the length to 0, so that sound left from an earlier frame does not pass for
    // the result.
    out.SetValidLength(converted ? static_cast<uint32_t>(written) : 0);
    return converted;
}
