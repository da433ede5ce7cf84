// Converts frames of one image format into another through the decompressor registry.
#pragma once

#include <memory>

#include "HXDecompressor.h"
#include "HXFormatConversionStream.h"

class HXDecompressorRegistry;

class HXBitmapConversionStream final : public HXFormatConversionStream {
public:
    // From the image headers of two video descriptions; cannot convert when either is not one.
    HXBitmapConversionStream(const MRPSTREAMINFO* from, const MRPSTREAMINFO* to);
    HXBitmapConversionStream(const MRPBITMAPINFOHEADER& from, const MRPBITMAPINFOHEADER& to,
                             HXDecompressorRegistry* registry = nullptr);
    ~HXBitmapConversionStream() override;

    bool Open() override;
    bool Close() override;
    bool Convert(HXStreamBuffer& in, HXStreamBuffer& out, bool hurry) override;
    bool CanConvert() const override { return m_canConvert; }
    // Copies, row flips and the expansion of 8-bit frames to 24 bits; never a decoder or the
    // colour reduction, which carry state from frame to frame.
    bool IsStateless() const override;

private:
    void Locate();

    MRPBITMAPINFOHEADER m_source{};
    MRPBITMAPINFOHEADER m_target{};
    HXDecompressorRegistry* m_registry = nullptr;
    std::unique_ptr<HXDecompressor> m_decompressor;
    bool m_canConvert = false;
};
