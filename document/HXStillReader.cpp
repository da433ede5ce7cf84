/*
 * Loads a single picture as a packed frame, for a reader that tries the built-in image formats and
 * then the registry's import filters. The filters are put in order, the first that recognises the
 * path is cloned for it, and the clone is opened, read for one frame and closed. Failure at any
 * stage gives a null frame.
 */
#include "HXStillReader.h"

#include <algorithm>

#include "HXFilterExtension.h"
#include "HXFilterRegistry.h"
#include "HXImageFile.h"
#include "HXImportVideoSource.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"

namespace {

// A still's description is an image header and at most a full colour table.
constexpr uint32_t kMaxStillInfoLength = 1u << 16;

// A still import: video only and a single frame.
std::unique_ptr<HXPackedBitmap> ReadFirstFrame(HXImportFilter& filter) {
    if (!filter.Open()) {
        return nullptr;
    }
    const MRPMOVIEINFO* movie = filter.GetMovieInfo();
    uint32_t length = 0;
    // A failed or too small size falls back to the minimum length, so the description always has
    // room for its fixed part.
    if (!filter.GetStreamInfoSize(0, length) ||
        length < HXImportVideoSource::kMinStreamInfoLength) {
        length = HXImportVideoSource::kMinStreamInfoLength;
    }
    // A length above the limit allocates nothing. The null info then fails the test below, and the
    // filter is still closed on the way out.
    HXStreamInfoPtr info =
        length <= kMaxStillInfoLength ? AllocateStreamInfo(length) : HXStreamInfoPtr();
    std::unique_ptr<HXPackedBitmap> frame;
    // The order matters: GetStreamInfo has to fill the description before its kind is read. The
    // length it then claims is checked against what was allocated, before a frame is built from
    // it.
    if (movie != nullptr && movie->frames == 1 && info && filter.GetStreamInfo(info.get(), 0) &&
        info->kind == MRP_STREAM_VIDEO && MRPStreamInfoLength(info.get()) <= length) {
        frame = std::make_unique<HXPackedBitmap>(info.get());
        std::unique_ptr<MRPSTREAMDATA> record =
            frame->IsValid() ? frame->CreateStreamData() : nullptr;
        MRPSTREAMDATA* records[1] = {record.get()};
        // The comma expression prepares the record and then reads into it, with only the read
        // deciding the result. A null record stops the test before either call.
        if (record == nullptr ||
            (frame->PrepareStreamData(*record), !filter.ReadData(records, 0))) {
            frame.reset();
        } else {
            frame->AcceptStreamData(*record);
        }
    }
    filter.Close();
    return frame;
}

// Compares for equality instead of testing a bit, so a filter that offers video together with
// another stream type is not a still import.
bool IsStillImport(const MRPIMPORTINFO* info) {
    return info != nullptr && info->streamTypes == MRP_STREAM_VIDEO;
}

} // namespace

std::unique_ptr<HXPackedBitmap> HXLoadStillThroughFilters(HXFilterRegistry& registry,
                                                          std::string_view path) {
    const std::string extension = FilterPathExtension(path);
    const auto& filters = registry.ImportFilters();
    // The filter named for the extension first, which spares asking every movie reader.
    std::vector<HXImportFilter*> order;
    for (const auto& filter : filters) {
        const MRPIMPORTINFO* info = filter->GetImportInfo();
        if (IsStillImport(info) && FilterExtensionMatches(RecordText(info->extension), extension)) {
            order.push_back(filter.get());
        }
    }
    // The second pass adds the remaining still filters, skipping those already listed. With still
    // filters for bmp and tif registered in that order, a tif path gives tif, then bmp.
    for (const auto& filter : filters) {
        if (IsStillImport(filter->GetImportInfo()) &&
            std::find(order.begin(), order.end(), filter.get()) == order.end()) {
            order.push_back(filter.get());
        }
    }
    for (HXImportFilter* prototype : order) {
        // The registered filter is only asked whether it knows the file; opening and reading
        // happen on a clone made for this path.
        if (!prototype->CanOpenFile(path)) {
            continue;
        }
        std::unique_ptr<HXImportFilter> reader = prototype->Clone(path);
        // The filter that recognised the file decides: another one reading it differently
        // would hide that it is damaged.
        return reader && reader->IsValid() ? ReadFirstFrame(*reader) : nullptr;
    }
    return nullptr;
}

HXStillReader HXStillReaderFor(HXFilterRegistry& registry) {
    return [&registry](std::string_view path) -> std::unique_ptr<HXPackedBitmap> {
        std::unique_ptr<HXPackedBitmap> still = HXLoadImageFile(path);
        // The explicit move is needed because a conditional expression gets no implicit move as a
        // plain return would. Any null from the built-in readers, whatever its cause, passes the
        // path on to the filters.
        return still ? std::move(still) : HXLoadStillThroughFilters(registry, path);
    };
}
