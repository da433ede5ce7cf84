// Opens one still image (Windows bitmap, Targa, PCX) as a movie of one frame without a rate.
// Nothing is kept between calls: every request reads the file again.
#pragma once

#include <memory>
#include <string_view>

#include "HXBuiltInFilter.h"
#include "HXImportFilter.h"

class HXImageImportFilter : public HXImportFilter, public HXBuiltInFilter {
public:
    bool Open() override;
    bool Close() override;
    bool GetStreamInfo(MRPSTREAMINFO* info, int stream) override;
    bool ReadData(std::span<MRPSTREAMDATA*> data, int32_t frame) override;
    bool GetStreamInfoSize(int stream, uint32_t& size) override;
    bool GetNearestKeyFrame(int stream, int32_t frame, int32_t& key) override;
    bool CanOpenFile(std::string_view path) override;

protected:
    // A prototype with the type's extension and name.
    HXImageImportFilter(std::string_view extension, std::string_view name);
    // A clone bound to `path`, with the movie record of `source`.
    HXImageImportFilter(const HXImageImportFilter& source, std::string_view path);
};

class HXBitmapImageImportFilter : public HXImageImportFilter {
public:
    HXBitmapImageImportFilter() : HXImageImportFilter("bmp", "Windows Bitmap") {}
    std::unique_ptr<HXImportFilter> Clone(std::string_view path) override;

private:
    HXBitmapImageImportFilter(const HXBitmapImageImportFilter& source, std::string_view path)
        : HXExclusiveObject(), HXImageImportFilter(source, path) {}
};

class HXTargaImageImportFilter : public HXImageImportFilter {
public:
    HXTargaImageImportFilter() : HXImageImportFilter("tga", "Truevision Targa") {}
    std::unique_ptr<HXImportFilter> Clone(std::string_view path) override;

private:
    HXTargaImageImportFilter(const HXTargaImageImportFilter& source, std::string_view path)
        : HXExclusiveObject(), HXImageImportFilter(source, path) {}
};

class HXPCXImageImportFilter : public HXImageImportFilter {
public:
    HXPCXImageImportFilter() : HXImageImportFilter("pcx", "ZSoft Paintbrush") {}
    std::unique_ptr<HXImportFilter> Clone(std::string_view path) override;

private:
    HXPCXImageImportFilter(const HXPCXImageImportFilter& source, std::string_view path)
        : HXExclusiveObject(), HXImageImportFilter(source, path) {}
};
