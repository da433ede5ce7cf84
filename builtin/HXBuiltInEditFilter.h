// What the built-in edit filters share: filling their information record, and reading the
// frames and formats handed to them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "HXBuiltInFilter.h"
#include "HXEditFilter.h"
#include "HXFilterOptions.h"
#include "HXPackedBitmap.h"

void FillEditFilterInfo(MRPEDITFILTERINFO& info, uint32_t kind, std::string_view menu,
                        std::string_view item, std::string_view description, uint32_t optionsSize);

// The image header of a video filter format (MRPIMAGEDATAFORMAT).
inline MRPBITMAPINFOHEADER& FormatHeader(void* format) {
    return static_cast<MRPIMAGEDATAFORMAT*>(format)->header;
}
// Copies a format record as long as its size word says, at most `capacity` bytes.
bool CopyFilterFormat(const void* input, void* output, std::size_t capacity);

// The two frames of a video filter call, borrowed from the record.
struct HXFilterFrames {
    HXPackedBitmap source;
    HXPackedBitmap destination;
    explicit HXFilterFrames(const MRPFILTERDATA& data)
        : source(data.source, HXPackedBitmap::Borrow{}),
          destination(data.destination, HXPackedBitmap::Borrow{}) {}
    // Both present, uncompressed, and a whole number of bytes per pixel.
    bool Usable() const;
};
// Null unless `data` is a video filter record with both frames.
const MRPFILTERDATA* VideoFilterData(const void* data);

// Null unless `data` is a sound filter record whose source and destination have the same PCM
// format and the same length.
const MRPSOUNDFILTERDATA* PcmSoundFilterData(const void* data);
// Sound filters that take PCM of 8 or 16 bits and ask any other sample size as 16 bits, which
// the conversion stage can deliver.
bool PcmPreferredFormat(void* format);

// The colour-table entries of an 8-bit frame: colours-used, 256 when that is 0.
uint32_t FrameColourCount(const HXPackedBitmap& frame);
// Copies the source's colour table (FrameColourCount entries) into the destination.
void CopyColourTable(const HXPackedBitmap& source, HXPackedBitmap& destination);

// Video filters that keep 8-bit frames 8-bit and ask any other depth as 24 bits.
bool GeometryPreferredFormat(void* format);
// Same depth and size, uncompressed, whole bytes per pixel.
bool SameGeometry(const HXFilterFrames& frames);
// Options of a filter that has none: only the empty text is accepted.
bool SetNoOptions(std::string_view text, std::string& error);

// Volume and the fades: sound only, PCM of 8 or 16 bits in, the same format out, each frame's
// sound scaled in place.
class HXPcmSoundEditFilter : public HXEditFilter, public HXBuiltInFilter, public HXOptionsFilter {
public:
    bool GetCaps(int32_t code, bool& value) override;
    bool GetPreferredFormat(void* format) override { return PcmPreferredFormat(format); }
    bool GetOutputFormat(const void* input, void* output) override;

protected:
    HXPcmSoundEditFilter() = default;
    HXPcmSoundEditFilter(const HXPcmSoundEditFilter& other);
};

// Flip and mirror: video only, no options, and the output frame is the input frame with its
// pixels moved.
class HXPixelOrderEditFilter : public HXEditFilter, public HXBuiltInFilter, public HXOptionsFilter {
public:
    bool GetCaps(int32_t code, bool& value) override;
    // Each frame from its input frame alone; the settings are read under the lock.
    bool CanFilterConcurrently() const override { return true; }
    bool Filter(void* data) override;
    bool GetPreferredFormat(void* format) override { return GeometryPreferredFormat(format); }
    bool ModifyOptions(HXWindow) override { return true; }
    bool GetOutputFormat(const void* input, void* output) override;

    bool SetOptionText(std::string_view text, std::string& error) override {
        return SetNoOptions(text, error);
    }
    std::string GetOptionText() const override { return {}; }

protected:
    HXPixelOrderEditFilter(std::string_view item, std::string_view description);
    HXPixelOrderEditFilter(const HXPixelOrderEditFilter& other);

    // Moves the pixels of two frames of the same geometry; the colour table is already copied.
    virtual void MovePixels(const HXPackedBitmap& source, HXPackedBitmap& destination) = 0;
};
