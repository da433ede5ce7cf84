/*
 * Answers import requests for a still image by loading it through HXLoadImageFile. A prototype
 * carries the extension and name of its type; Clone copies it and binds the copy to a path, which
 * GetStreamInfo and ReadData then load. Open and Close only switch the handle between 0 and
 * kClosed, so they neither touch the file nor report that it is missing.
 */
#include "HXImageImportFilter.h"

#include <algorithm>
#include <cstring>

#include "HXFilterExtension.h"
#include "HXImageFile.h"
#include "HXPackedBitmap.h"

namespace {

// A description with room for the image header and a full colour table.
constexpr uint32_t kStreamInfoSize = 1080;
constexpr std::size_t kColourTableBytes = 256 * sizeof(MRPRGBQUAD);

} // namespace

HXImageImportFilter::HXImageImportFilter(std::string_view extension, std::string_view name) {
    SetRecordText(m_importInfo.extension, extension);
    SetRecordText(m_importInfo.name, name);
    m_importInfo.streamTypes = MRP_STREAM_VIDEO;
    m_importInfo.optionsSize = 0;
    m_movieInfo = MRPMOVIEINFO{sizeof(MRPMOVIEINFO), 1, MRP_NO_FRAME_RATE, 1};
}

// Only the HXImportFilter part is copied from the source; the built-in filter part starts afresh.
HXImageImportFilter::HXImageImportFilter(const HXImageImportFilter& source, std::string_view path)
    : HXExclusiveObject(), HXImportFilter(source), HXBuiltInFilter() {
    SetFile(path, false);
}

std::unique_ptr<HXImportFilter> HXBitmapImageImportFilter::Clone(std::string_view path) {
    HXExclusiveLock lock(*this);
    // The path constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<HXImportFilter>(new HXBitmapImageImportFilter(*this, path));
}

std::unique_ptr<HXImportFilter> HXTargaImageImportFilter::Clone(std::string_view path) {
    HXExclusiveLock lock(*this);
    return std::unique_ptr<HXImportFilter>(new HXTargaImageImportFilter(*this, path));
}

std::unique_ptr<HXImportFilter> HXPCXImageImportFilter::Clone(std::string_view path) {
    HXExclusiveLock lock(*this);
    return std::unique_ptr<HXImportFilter>(new HXPCXImageImportFilter(*this, path));
}

bool HXImageImportFilter::Open() {
    HXExclusiveLock lock(*this);
    m_handle = 0;
    return true;
}

bool HXImageImportFilter::Close() {
    HXExclusiveLock lock(*this);
    m_handle = kClosed;
    return true;
}

bool HXImageImportFilter::GetStreamInfo(MRPSTREAMINFO* info, int) {
    HXExclusiveLock lock(*this);
    if (info == nullptr) {
        return false;
    }
    const std::unique_ptr<HXPackedBitmap> frame = HXLoadImageFile(GetFile());
    if (!frame || !frame->IsValid()) {
        return false;
    }
    const bool paletted = frame->BitCount() <= 8;
    // Up to 8 bits the record must have room for all 256 table entries, however few the image
    // uses; deeper images need only the bytes before the table.
    const std::size_t needed =
        MRP_STREAMINFO_COLOURS_OFFSET + (paletted ? kColourTableBytes : std::size_t{0});
    if (MRPStreamInfoLength(info) < needed) {
        return false;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(info);
    info->kind = MRP_STREAM_VIDEO;
    info->independentFrames = 1;
    std::memcpy(bytes + MRP_STREAMINFO_HEADER_OFFSET, frame->GetHeader(),
                sizeof(MRPBITMAPINFOHEADER));
    if (paletted) {
        uint8_t* table = bytes + MRP_STREAMINFO_COLOURS_OFFSET;
        // Entries past the image's own colours stay zero: an image with 16 colours fills 16
        // entries and leaves 240 black.
        std::memset(table, 0, kColourTableBytes);
        const uint32_t count = std::min<uint32_t>(frame->GetColourCount(), 256);
        std::memcpy(table, frame->GetColours(), count * sizeof(MRPRGBQUAD));
    }
    return true;
}

bool HXImageImportFilter::GetStreamInfoSize(int, uint32_t& size) {
    size = kStreamInfoSize;
    return true;
}

bool HXImageImportFilter::ReadData(std::span<MRPSTREAMDATA*> data, int32_t) {
    HXExclusiveLock lock(*this);
    // With no record to fill there is nothing to deliver, which counts as success; a record
    // without a header fails below.
    if (data.empty() || data[0] == nullptr) {
        return true;
    }
    if (data[0]->header == nullptr) {
        return false;
    }
    // The bitmap is laid over the caller's block, so the loaded pixels land there without a second
    // copy.
    HXPackedBitmap frame(data[0]->header, HXPackedBitmap::Borrow{});
    return frame.IsValid() && HXLoadImageFileInto(GetFile(), frame);
}

bool HXImageImportFilter::GetNearestKeyFrame(int, int32_t frame, int32_t& key) {
    // Each frame is its own key, in keeping with independentFrames in GetStreamInfo.
    key = frame;
    return true;
}

bool HXImageImportFilter::CanOpenFile(std::string_view path) {
    // Answers by loading the image whole, without consulting the registered extension.
    const std::unique_ptr<HXPackedBitmap> frame = HXLoadImageFile(path);
    return frame && frame->IsValid();
}
