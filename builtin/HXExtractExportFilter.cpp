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
    if (count <= 1) {
        return std::string(path);
    }
    std::string name(path.substr(0, path.size() >= 4 ? path.size() - 4 : 0));
    const std::size_t digits = std::to_string(count).size();
    const std::string number = std::to_string(index);
    if (number.size() < digits) {
        name.append(digits - number.size(), '0');
    }
    name.append(number).append(".").append(extension);
    return name;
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
    const bool placed = complete && PlaceWritten();
    // Whatever is still under a temporary name goes with its owner.
    m_written.clear();
    return placed;
}

bool HXExtractExportFilter::PlaceWritten() {
    // Every file is on the disk under its temporary name already: what is left is a rename
    // per file, over in moments, and a flush of each folder once its files are in place (a
    // frame's name may be a link into another folder).
    std::filesystem::path previous;
    for (const std::unique_ptr<HXReplacingFile>& file : m_written) {
        const std::filesystem::path target = file->Target();
        if (!file->Place(false)) {
            return false;
        }
        if (!previous.empty() && previous.parent_path() != target.parent_path()) {
            SyncFolderOf(previous);
        }
        previous = target;
    }
    if (!previous.empty()) {
        SyncFolderOf(previous);
    }
    return true;
}
