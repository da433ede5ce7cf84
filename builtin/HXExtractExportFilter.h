// Writes the video of a movie as numbered still images, one file per frame. The files are
// written beside their names and put in place together when the last frame of the series is
// written, so a save that fails, is cancelled or is killed leaves the files that were there
// as they were.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HXBuiltInFilter.h"
#include "HXExportFilter.h"
#include "HXReplacingFile.h"

class HXExtractExportFilter : public HXExportFilter, public HXBuiltInFilter {
public:
    bool GetPreferredFormat(std::span<MRPSTREAMINFO* const> streams) override;
    bool Open(const MRPMOVIEINFO& movie, std::span<MRPSTREAMINFO* const> streams) override;
    bool WriteData(std::span<MRPSTREAMDATA* const> data, int32_t frame) override;
    // Puts every file in place when all the frames given to Open were written; otherwise
    // removes what was written.
    bool Close() override;
    // Each still goes to a file of its own, put in place by the filter.
    bool WritesNumberedFiles() const override { return true; }

    // The file of frame `index` of `count` frames saved as `path` (NumberedFileName).
    static std::string FrameFileName(std::string_view path, int32_t index, int32_t count,
                                     std::string_view extension);

protected:
    HXExtractExportFilter(std::string_view extension, std::string_view name);
    HXExtractExportFilter(const HXExtractExportFilter& source, std::string_view path);
    ~HXExtractExportFilter() override;

private:
    int32_t m_frameCount = 0;
    // The frames written so far, each sealed under its temporary name.
    std::vector<std::unique_ptr<HXReplacingFile>> m_written;
};

class HXBitmapExtractExportFilter : public HXExtractExportFilter {
public:
    HXBitmapExtractExportFilter() : HXExtractExportFilter("bmp", "Windows Bitmap") {}
    std::unique_ptr<HXExportFilter> Clone(std::string_view path) override;

private:
    HXBitmapExtractExportFilter(const HXBitmapExtractExportFilter& source, std::string_view path)
        : HXExclusiveObject(), HXExtractExportFilter(source, path) {}
};

class HXTargaExtractExportFilter : public HXExtractExportFilter {
public:
    HXTargaExtractExportFilter() : HXExtractExportFilter("tga", "Truevision Targa") {}
    std::unique_ptr<HXExportFilter> Clone(std::string_view path) override;

private:
    HXTargaExtractExportFilter(const HXTargaExtractExportFilter& source, std::string_view path)
        : HXExclusiveObject(), HXExtractExportFilter(source, path) {}
};

class HXPCXExtractExportFilter : public HXExtractExportFilter {
public:
    HXPCXExtractExportFilter() : HXExtractExportFilter("pcx", "ZSoft Paintbrush") {}
    std::unique_ptr<HXExportFilter> Clone(std::string_view path) override;

private:
    HXPCXExtractExportFilter(const HXPCXExtractExportFilter& source, std::string_view path)
        : HXExclusiveObject(), HXExtractExportFilter(source, path) {}
};
