// Stream descriptions: owned copies, comparison, and the display form of a frame rate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mrpmedia.h"

struct HXStreamInfoDeleter {
    void operator()(MRPSTREAMINFO* info) const noexcept;
};

// A description is a heap block of its own length (size word + 8 bytes); plug-ins hand us
// records of any length, so copies are byte blocks rather than fixed structs.
using HXStreamInfoPtr = std::unique_ptr<MRPSTREAMINFO, HXStreamInfoDeleter>;
using HXStreamInfoArray = std::vector<HXStreamInfoPtr>;

// A zeroed block of `length` bytes whose size word says so; null when length < 12.
HXStreamInfoPtr AllocateStreamInfo(std::size_t length);
HXStreamInfoPtr CopyStreamInfo(const MRPSTREAMINFO* info);

// Typed views of a description; null when the kind differs or the record is too short to hold
// the fixed part of that kind.
const MRPBITMAPINFOHEADER* StreamInfoImageHeader(const MRPSTREAMINFO* info);
MRPBITMAPINFOHEADER* StreamInfoImageHeader(MRPSTREAMINFO* info);
const MRPWAVEFORMATEX* StreamInfoSoundFormat(const MRPSTREAMINFO* info);
MRPWAVEFORMATEX* StreamInfoSoundFormat(MRPSTREAMINFO* info);
uint32_t StreamInfoSamplesPerFrame(const MRPSTREAMINFO* info);

// The colour-table entries a video description carries, bounded by the record's length.
uint32_t StreamInfoColourCount(const MRPSTREAMINFO* info);
const MRPRGBQUAD* StreamInfoColours(const MRPSTREAMINFO* info);

// Bytes of a wave format that identify it: 16 for PCM, otherwise 18 + extra size.
std::size_t SoundFormatSignificantSize(const MRPWAVEFORMATEX& format);

// Whether `actual` can be delivered as `wanted` without conversion.
bool StreamInfoEqual(const MRPSTREAMINFO* actual, const MRPSTREAMINFO* wanted);

// Builders used by sources, filters and tests.
HXStreamInfoPtr MakeVideoStreamInfo(const MRPBITMAPINFOHEADER& header,
                                    const MRPRGBQUAD* colours = nullptr, uint32_t colourCount = 0,
                                    uint32_t independentFrames = 1);
HXStreamInfoPtr MakeSoundStreamInfo(const MRPWAVEFORMATEX& format, uint32_t samplesPerFrame,
                                    const uint8_t* extra = nullptr, uint32_t independentFrames = 1);
MRPWAVEFORMATEX MakePcmFormat(uint32_t rate, uint16_t channels, uint16_t bits);
MRPBITMAPINFOHEADER MakeImageHeader(int32_t width, int32_t height, uint16_t bitCount,
                                    uint32_t compression = MRP_BI_RGB);

// Frames per second with one decimal, rounded as the editor shows it ("15.0" for 66666 us).
std::string FramesPerSecondText(uint32_t frameDuration);
