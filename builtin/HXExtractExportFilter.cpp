#include "HXExtractExportFilter.h"

#include <algorithm>

#include "HXFilterExtension.h"
#include "HXImageFile.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"

HXExtractExportFilter::HXExtractExportFilter(std::string_view extension, std::string_view name) {
    SetRecordText(m_exportInfo.extension, extension);
    SetRecordText(m_exportInfo.name, name);
    m_exportInfo.streamTypes = MRP_STREAM_VIDEO;
    m_exportInfo.optionsSize = 0;
}

HXExtractExportFilter::HXExtractExportFilter(const HXExtractExportFilter& source,
                                             std::string_view path)
    : HXExclusiveObject(), HXExportFilter(source), HXBuiltInFilter() {
    SetFile(path, false);
}

std::unique_ptr<HXExportFilter> HXBitmapExtractExportFilter::Clone(std::string_view path) {
    // The lock is held while the copy constructor reads this object. That constructor is private,
    // so std::make_unique could not call it.
    HXExclusiveLock lock(*this);
    return std::unique_ptr<HXExportFilter>(new HXBitmapExtractExportFilter(*this, path));
}

std::unique_ptr<HXExportFilter> HXTargaExtractExportFilter::Clone(std::string_view path) {
    HXExclusiveLock lock(*this);
    return std::unique_ptr<HXExportFilter>(new HXTargaExtractExportFilter(*this, path));
}

std::unique_ptr<HXExportFilter> HXPCXExtractExportFilter::Clone(std::string_view path) {
    HXExclusiveLock lock(*this);
    return std::unique_ptr<HXExportFilter>(new HXPCXExtractExportFilter(*this, path));
}

bool HXExtractExportFilter::GetPreferredFormat(std::span<MRPSTREAMINFO* const> streams) {
    // Every entry, not only those before the first gap: a movie whose sound is stream 0 and is
    // left out of the save still has its video in stream 1, and that must arrive uncompressed.
    for (MRPSTREAMINFO* info : streams) {
        if (info == nullptr) {
            continue;
        }
        // Only a video description has a compression field; sound ones are left alone.
        if (MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info)) {
            header->biCompression = MRP_BI_RGB;
        }
    }
    return true;
}

HXExtractExportFilter::~HXExtractExportFilter() = default;

bool HXExtractExportFilter::Open(const MRPMOVIEINFO& movie, std::span<MRPSTREAMINFO* const>) {
    HXExclusiveLock lock(*this);
    m_frameCount = movie.frames;
    m_written.clear();
    m_written.reserve(static_cast<std::size_t>(std::max(movie.frames, 0)));
    return true;
}

std::string HXExtractExportFilter::FrameFileName(std::string_view path, int32_t index,
                                                 int32_t count, std::string_view extension) {
    return NumberedFileName(path, index, count, extension);
}

bool HXExtractExportFilter::WriteData(std::span<MRPSTREAMDATA* const> data, int32_t frame) {
    HXExclusiveLock lock(*this);
    if (data.empty() || data[0] == nullptr || data[0]->header == nullptr || frame < 0) {
        return false;
    }
    HXPackedBitmap image(data[0]->header, HXPackedBitmap::Borrow{});
    const std::string name =
        FrameFileName(GetFile(), frame, m_frameCount, RecordText(m_exportInfo.extension));
    auto file = std::make_unique<HXReplacingFile>();
    if (!image.IsValid() || !HXWriteImageFileSealed(image, name, *file)) {
        return false;
    }
    m_written.push_back(std::move(file));
    return true;
}

bool HXExtractExportFilter::Close() {
    HXExclusiveLock lock(*this);
    const bool complete =
        m_frameCount > 0 && m_written.size() == static_cast<std::size_t>(m_frameCount);
    const bool placed = complete && PlaceTogether(m_written);
    // Whatever is still under a temporary name goes with its owner.
    m_written.clear();
    return placed;
}
