/*
 * Holds one frame's worth of sound together with its own copy of the format, and builds the right
 * buffer for a stream description. Capacity is fixed on construction, while the valid length
 * varies from read to read. Each read goes through a cycle: preparing offers the full capacity,
 * the reader fills the record, and accepting stores the length it delivered. Reversal works on
 * that valid length, so it belongs after the accept.
 */
#include "HXSoundBuffer.h"

#include <algorithm>
#include <cstring>

#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"

namespace {

uint64_t RoundUp(uint64_t value, uint64_t multiple) {
    // A block size of 0 would divide by zero, so the value is returned as it is. Otherwise 10 with
    // a multiple of 4 gives 12.
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

// Compressed formats give fewer than 8 bits per sample (ADPCM: 4), so the PCM rule would
// size them at zero bytes; their capacity follows the stated byte rate instead, with one
// spare block for a block that straddles a frame boundary.
uint64_t CapacityBytes(const MRPWAVEFORMATEX& format, uint32_t samples) {
    // Widened to 64 bits so that damaged counts reach the caller's size limit without wrapping.
    const uint64_t pcm = uint64_t{samples} * format.nChannels * (format.wBitsPerSample / 8u);
    if (format.wFormatTag == MRP_WAVE_FORMAT_PCM || format.nSamplesPerSec == 0) {
        return RoundUp(pcm, format.nBlockAlign);
    }
    const uint64_t byRate =
        (uint64_t{samples} * format.nAvgBytesPerSec + format.nSamplesPerSec - 1) /
        format.nSamplesPerSec;
    // For 882 samples of 4 bits at 22050 a second and 11025 bytes a second, the PCM size is 0 and
    // the rate gives 441. With blocks of 512 that rounds to 512, plus one spare: 1024.
    return RoundUp(std::max(pcm, byRate), format.nBlockAlign) + format.nBlockAlign;
}

} // namespace

HXSoundBuffer::HXSoundBuffer(const MRPSTREAMINFO* info) {
    const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(info);
    if (format == nullptr) {
        return;
    }
    // PCM ignores cbSize, which may hold anything; other formats carry that many extra bytes after
    // the structure.
    const std::size_t formatLength = format->wFormatTag == MRP_WAVE_FORMAT_PCM
                                         ? sizeof(MRPWAVEFORMATEX)
                                         : sizeof(MRPWAVEFORMATEX) + format->cbSize;
    // Checked before copying, so a false cbSize cannot make the copy read past the description.
    if (MRP_STREAMINFO_FORMAT_OFFSET + formatLength > MRPStreamInfoLength(info)) {
        return;
    }
    const uint64_t capacity = CapacityBytes(*format, StreamInfoSamplesPerFrame(info));
    constexpr uint64_t kMaxFrameBytes = uint64_t{1} << 28;
    if (capacity > kMaxFrameBytes) {
        return;
    }
    m_format.assign(reinterpret_cast<const uint8_t*>(format),
                    reinterpret_cast<const uint8_t*>(format) + formatLength);
    if (format->wFormatTag == MRP_WAVE_FORMAT_PCM) {
        // The copy has no extra bytes, so it must not claim any.
        reinterpret_cast<MRPWAVEFORMATEX*>(m_format.data())->cbSize = 0;
    }
    m_capacitySamples = StreamInfoSamplesPerFrame(info);
    m_data.resize(static_cast<std::size_t>(capacity));
    m_validLength = static_cast<uint32_t>(capacity);
    m_header = m_format.data();
}

void HXSoundBuffer::SetValidLength(uint32_t length) {
    m_validLength = std::min(length, GetCapacityBytes());
}

uint32_t HXSoundBuffer::BytesPerSampleFrame() const {
    if (!IsValid()) {
        return 0;
    }
    // Compressed sound of 4 bits gives 4 / 8 = 0, which makes ReverseSamples leave it untouched.
    // Stereo at 16 bits gives 4.
    return uint32_t{GetFormat()->nChannels} * (GetFormat()->wBitsPerSample / 8u);
}

void HXSoundBuffer::ReverseSamples() {
    const uint32_t block = BytesPerSampleFrame();
    if (block == 0) {
        return;
    }
    // Whole sample frames are swapped, which keeps channels and byte order intact. With 5 of them,
    // 0 trades with 4 and 1 with 3 while 2 stays; leftover bytes at the end do not move.
    const uint32_t n = m_validLength / block;
    // Swapping in place keeps the reverse path free of a per-frame scratch allocation.
    for (uint32_t i = 0; i < n / 2; ++i) {
        uint8_t* a = m_data.data() + std::size_t{i} * block;
        uint8_t* b = m_data.data() + std::size_t{n - 1 - i} * block;
        std::swap_ranges(a, a + block, b);
    }
}

void HXSoundBuffer::CopyFrom(const HXSoundBuffer& other) {
    m_format = other.m_format;
    m_data = other.m_data;
    m_capacitySamples = other.m_capacitySamples;
    m_validLength = other.m_validLength;
    // Must point at this buffer's own format, not the other's. Records made earlier may still hold
    // the old sample address, as PrepareStreamData renews only the length.
    m_header = m_format.data();
}

std::unique_ptr<MRPSTREAMDATA> HXSoundBuffer::CreateStreamData() {
    auto data = std::make_unique<MRPSTREAMDATA>();
    data->kind = MRP_STREAM_SOUND;
    data->data = reinterpret_cast<uintptr_t>(m_data.data());
    data->length = m_validLength;
    data->header = m_format.data();
    return data;
}

void HXSoundBuffer::PrepareStreamData(MRPSTREAMDATA& data) {
    // A short earlier read may have lowered the length, and without this reset the next one would
    // be offered only that much room.
    data.length = GetCapacityBytes();
    m_validLength = GetCapacityBytes();
}

void HXSoundBuffer::AcceptStreamData(const MRPSTREAMDATA& data) {
    // The clamp keeps a reader's excessive length from sending later code past the end of the
    // data.
    SetValidLength(data.length);
}

int HXSoundBuffer::Clear() {
    if (IsValid()) {
        // 8-bit PCM is unsigned with its midpoint at 0x80, so zeros would be full deflection
        // there, not silence.
        const bool eightBit =
            GetFormat()->wFormatTag == MRP_WAVE_FORMAT_PCM && GetFormat()->wBitsPerSample == 8;
        std::memset(m_data.data(), eightBit ? 0x80 : 0, m_data.size());
    }
    return 0;
}

// The caller owns the result. Null stands for a missing description, an unsupported kind or one
// whose buffer could not be laid out, so a buffer that is returned is valid.
std::unique_ptr<HXStreamBuffer> CreateStreamBuffer(const MRPSTREAMINFO* info) {
    if (info == nullptr) {
        return nullptr;
    }
    if (info->kind == MRP_STREAM_VIDEO) {
        auto frame = std::make_unique<HXPackedBitmap>(info);
        return frame->IsValid() ? std::move(frame) : nullptr;
    }
    if (info->kind == MRP_STREAM_SOUND) {
        auto sound = std::make_unique<HXSoundBuffer>(info);
        return sound->IsValid() ? std::move(sound) : nullptr;
    }
    return nullptr;
}
