// Opens a wave sound file as a sound-only movie of 15 frames per second.
#pragma once

#include <memory>

#include "HXBuiltInFilter.h"
#include "HXImportFilter.h"
#include "HXReadOnlyFile.h"
#include "HXWaveLayout.h"
#include "mrpframetime.h"

class HXWaveImportFilter : public HXImportFilter, public HXBuiltInFilter {
public:
    static constexpr uint32_t kFrameDuration = 66666;

    // The registered prototype.
    HXWaveImportFilter();

    bool Open() override;
    bool Close() override;
    bool GetStreamInfo(MRPSTREAMINFO* info, int stream) override;
    bool ReadData(std::span<MRPSTREAMDATA*> data, int32_t frame) override;
    bool GetStreamInfoSize(int stream, uint32_t& size) override;
    bool GetNearestKeyFrame(int stream, int32_t frame, int32_t& key) override;
    bool CanOpenFile(std::string_view path) override;
    std::unique_ptr<HXImportFilter> Clone(std::string_view path) override;

private:
    // A clone bound to `path`: opens the file once to count its frames.
    HXWaveImportFilter(const HXWaveImportFilter& source, std::string_view path);

    static bool ReadHeader(std::string_view path, HXReadOnlyFile& file, HXWaveLayout& layout);
    // The extra format bytes a description carries after the first 16 (0 for PCM).
    uint32_t ExtraFormatBytes() const;
    // The movie's frame rate as the exact fraction its frame duration stands for.
    MRPFRAMERATE FrameRate() const;
    // Sample frames in the data chunk; the file must be open.
    int64_t SampleFrames() const;

    std::unique_ptr<HXWaveLayout> m_layout; // null while closed
    HXReadOnlyFile m_file;
    uint32_t m_samplesPerFrame = 0;
};
