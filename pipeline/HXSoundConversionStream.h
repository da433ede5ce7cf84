// Converts the sound of one wave format into another through the platform's sound converter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "HXFormatConversionStream.h"
#include "HXSoundConverter.h"

class HXSoundConversionStream final : public HXFormatConversionStream {
public:
    // From the wave formats of two sound descriptions; cannot convert when either is not one.
    HXSoundConversionStream(const MRPSTREAMINFO* from, const MRPSTREAMINFO* to);
    ~HXSoundConversionStream() override;

    // Counted: every Open needs its Close; the converter lives while the count is above 0.
    bool Open() override;
    bool Close() override;
    bool Convert(HXStreamBuffer& in, HXStreamBuffer& out, bool hurry) override;
    bool CanConvert() const override { return m_canConvert; }

private:
    std::vector<uint8_t> m_source;
    std::vector<uint8_t> m_target;
    std::unique_ptr<HXSoundConverter> m_converter;
    bool m_canConvert = false;
    int m_openCount = 0;
};
