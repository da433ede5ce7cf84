// The sound that belongs to one movie frame, in one wave format.
#pragma once

#include <cstdint>
#include <vector>

#include "HXStreamBuffer.h"

class HXSoundBuffer final : public HXStreamBuffer {
public:
    explicit HXSoundBuffer(const MRPSTREAMINFO* info);

    bool IsValid() const { return !m_format.empty(); }

    const MRPWAVEFORMATEX* GetFormat() const {
        return reinterpret_cast<const MRPWAVEFORMATEX*>(m_format.data());
    }
    uint8_t* GetData() { return m_data.data(); }
    const uint8_t* GetData() const { return m_data.data(); }
    uint32_t GetCapacitySamples() const { return m_capacitySamples; }
    uint32_t GetCapacityBytes() const { return static_cast<uint32_t>(m_data.size()); }
    uint32_t GetValidLength() const { return m_validLength; }
    // Clamped to the capacity: a filter may report more than there was room for.
    void SetValidLength(uint32_t length);
    uint32_t BytesPerSampleFrame() const;

    // Reverses the order of the sample frames in the valid length.
    void ReverseSamples();
    // Becomes a copy of `other`, format and samples; the storage is reused where it fits.
    void CopyFrom(const HXSoundBuffer& other);

    std::unique_ptr<MRPSTREAMDATA> CreateStreamData() override;
    void PrepareStreamData(MRPSTREAMDATA& data) override;
    void AcceptStreamData(const MRPSTREAMDATA& data) override;
    int Clear() override;
    uint32_t Kind() const override { return MRP_STREAM_SOUND; }

private:
    std::vector<uint8_t> m_format;
    uint32_t m_capacitySamples = 0;
    uint32_t m_validLength = 0;
    std::vector<uint8_t> m_data;
};
