// Writes the sound of a movie as one wave file.
#pragma once

#include <memory>
#include <vector>

#include "HXBuiltInFilter.h"
#include "HXExportFilter.h"
#include "HXReplacingFile.h"

class HXExtractWaveExportFilter : public HXExportFilter, public HXBuiltInFilter {
public:
    // The registered prototype: offered for sound only.
    HXExtractWaveExportFilter();

    bool GetPreferredFormat(std::span<MRPSTREAMINFO* const> streams) override;
    // Needs a sound stream among the descriptions; without one no file is made.
    bool Open(const MRPMOVIEINFO& movie, std::span<MRPSTREAMINFO* const> streams) override;
    bool WriteData(std::span<MRPSTREAMDATA* const> data, int32_t frame) override;
    // The file appears under its name only when this succeeds.
    bool Close() override;
    std::unique_ptr<HXExportFilter> Clone(std::string_view path) override;

private:
    // A clone: takes video descriptions too and ignores them.
    HXExtractWaveExportFilter(const HXExtractWaveExportFilter& source, std::string_view path);

    std::vector<uint8_t> Header(uint32_t riffSize) const;

    std::unique_ptr<HXReplacingFile> m_file; // null while closed
    uint64_t m_soundBytes = 0;
    uint32_t m_formatLength = 0;
    int m_soundStream = -1;
};
