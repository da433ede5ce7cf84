// Frame-rate conversion of a whole source: every stream through its own frame-rate source,
// gathered again in an edit source.
#include <memory>

#include "HXAudioFrameRateConversionSource.h"
#include "HXEditVideoSource.h"
#include "HXVideoFrameRateConversionSource.h"
#include "HXVideoSourceManager.h"

namespace {

// Returns null for a stream that is neither video nor sound as well as for a conversion that is
// not valid; the caller then gives up on the whole source. Dropping duplicates applies to video
// alone.
std::unique_ptr<HXVideoSource> MakeStreamConversion(HXVideoSourceManager& manager, int id,
                                                    int index, int stream, uint32_t kind,
                                                    uint32_t newDuration, bool dropDuplicate) {
    std::unique_ptr<HXVideoSource> converted;
    if (kind == MRP_STREAM_VIDEO) {
        converted = std::make_unique<HXVideoFrameRateConversionSource>(&manager, id, index, stream,
                                                                       newDuration, dropDuplicate);
    } else if (kind == MRP_STREAM_SOUND) {
        converted = std::make_unique<HXAudioFrameRateConversionSource>(&manager, id, index, stream,
                                                                       newDuration);
    }
    if (!converted || !converted->IsValid()) {
        return nullptr;
    }
    return converted;
}

} // namespace

// `index` names the source to convert on entry and the finished edit on return; it is changed only
// on success.
bool HXVideoSourceManager::MakeFrameRateConversion(int& index, uint32_t newDuration,
                                                   bool dropDuplicate) {
    HXVideoSource* source = GetSource(index);
    if (source == nullptr) {
        return false;
    }
    // Frames without a rate cannot be counted out in time: they are only re-timed.
    if (source->GetMovieInfo()->frameDuration == MRP_NO_FRAME_RATE) {
        dropDuplicate = false;
    }
    // The stream conversions and the edit over them all carry this one id. It is only peeked at
    // here; ConvertFrameRate uses it up once the conversion has succeeded.
    const int id = PeekId();
    const int streams = source->GetStreamCount();
    auto edit = std::make_unique<HXEditVideoSource>(this, id, int64_t{newDuration});
    for (int s = 0; s < streams; ++s) {
        const MRPSTREAMINFO* info = source->GetStreamInfo(s);
        std::unique_ptr<HXVideoSource> converted =
            info != nullptr
                ? MakeStreamConversion(*this, id, index, s, info->kind, newDuration, dropDuplicate)
                : nullptr;
        if (!converted) {
            return false;
        }
        // The last frame has to be read before the move below, which leaves `converted` empty.
        int32_t last = 0;
        converted->GetLastFrame(0, last);
        const int added = AddSource(std::move(converted));
        // Each conversion source delivers its result as stream 0, and the edit puts that back
        // under the old number `s` with no shift, so the order of streams does not change.
        if (added < 0 || !edit->AddSegment(s, 0, 0, last, 0, added)) {
            return false;
        }
    }
    const int made = AddSource(std::move(edit));
    if (made < 0) {
        return false;
    }
    index = made;
    return true;
}
