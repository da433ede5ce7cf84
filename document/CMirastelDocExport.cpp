// The export engine: every save, render and clipboard copy writes the movie through here.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "CMirastelDoc.h"
#include "HXExportFilter.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"

namespace {

// The streams opened on a source, closed again however the export ends.
class OpenedStreams {
public:
    OpenedStreams(HXVideoSourceManager& manager, int source)
        : m_manager(manager), m_source(source) {}
    ~OpenedStreams() {
        for (int s = 0; s < kStreamSlots; ++s) {
            if (m_wanted[s] != nullptr) {
                m_manager.CloseStream(m_source, s, m_wanted[s]);
            }
        }
    }
    OpenedStreams(const OpenedStreams&) = delete;
    OpenedStreams& operator=(const OpenedStreams&) = delete;

    bool Open(int stream, const MRPSTREAMINFO* info) {
        if (!m_manager.OpenStream(m_source, stream, info)) {
            return false;
        }
        m_wanted[stream] = info;
        return true;
    }

private:
    HXVideoSourceManager& m_manager;
    int m_source;
    HXWantedStreams m_wanted{};
};

// Gives an 8-bit description the colour table of the frame delivered in it.
void CopyDeliveredPalette(const HXStreamBuffer* delivered, MRPSTREAMINFO* info) {
    const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info);
    if (delivered == nullptr || header == nullptr || header->biBitCount != 8 ||
        delivered->Kind() != MRP_STREAM_VIDEO) {
        return;
    }
    const auto* frame = static_cast<const HXPackedBitmap*>(delivered);
    const uint32_t count = std::min(frame->GetColourCount(), StreamInfoColourCount(info));
    if (frame->GetColours() != nullptr && count > 0) {
        std::memcpy(const_cast<MRPRGBQUAD*>(StreamInfoColours(info)), frame->GetColours(),
                    count * sizeof(MRPRGBQUAD));
    }
}

// What `frames` frames of the kept streams take without compression.
uint64_t UncompressedBytes(const std::array<HXStreamInfoPtr, kStreamSlots>& kept, int32_t frames) {
    uint64_t perFrame = 0;
    for (const HXStreamInfoPtr& info : kept) {
        if (const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info.get())) {
            perFrame += uint64_t{ImageRowStride(header->biWidth, header->biBitCount)} *
                        static_cast<uint64_t>(std::abs(int64_t{header->biHeight}));
        } else if (const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(info.get())) {
            perFrame += uint64_t{StreamInfoSamplesPerFrame(info.get())} * format->nBlockAlign;
        }
    }
    return perFrame * static_cast<uint64_t>(std::max(frames, 0));
}

} // namespace

bool CMirastelDoc::Export(HXExportFilter& filter, HXProgress& progress, int32_t first, int32_t last,
                          uint32_t mask, bool /*rendering*/) {
    StopPlayback();
    m_exportFailure = {};
    auto fail = [this](HXExportFailure::Kind kind, int32_t frame = -1) {
        m_exportFailure.kind = kind;
        m_exportFailure.frame = frame;
        return false;
    };
    int source = m_manager.GetCurrentIndex();
    HXVideoSource* current = m_manager.GetCurrentSource();
    const MRPEXPORTINFO* exportInfo = filter.GetExportInfo();
    if (current == nullptr || exportInfo == nullptr) {
        return false;
    }
    MRPMOVIEINFO movie = *current->GetMovieInfo();
    if (mask == 0xFFFFFFFFu) {
        mask = kMaskBoth;
    }
    const int streams = std::min(current->GetStreamCount(), kStreamSlots);
    std::array<HXStreamInfoPtr, kStreamSlots> kept;
    std::array<MRPSTREAMINFO*, kStreamSlots> described{};
    int video = -1;
    for (int s = 0; s < streams; ++s) {
        HXStreamInfoPtr info = current->CopyStreamInfo(s);
        if (info && (info->kind & mask) != 0 && (info->kind & exportInfo->streamTypes) != 0) {
            if (info->kind == MRP_STREAM_VIDEO && video < 0) {
                video = s;
            }
            kept[s] = std::move(info);
            described[s] = kept[s].get();
        }
    }
    if (!filter.GetPreferredFormat(
            std::span(described.data(), static_cast<std::size_t>(streams)))) {
        return fail(HXExportFailure::Kind::Refused);
    }
    if (video >= 0) {
        int newIndex = -1;
        int newStream = video;
        int existingStream = video;
        const MRPSTREAMINFO* existing = m_manager.GetStreamInfo(source, video);
        const HXOutcome reconciled =
            ReconcileVideo(m_manager, GetReconcileContext(), existing, kept[video].get(), newIndex,
                           newStream, source, existingStream);
        if (reconciled != HXOutcome::Done) {
            // The user's refusal ends the save like a cancel: no error message.
            if (reconciled == HXOutcome::Cancelled) {
                progress.Cancel();
                return false;
            }
            return fail(HXExportFailure::Kind::Refused);
        }
        current = m_manager.GetSource(source);
        if (current == nullptr) {
            return false;
        }
    }

    if (movie.frames <= 0) {
        return fail(HXExportFailure::Kind::NoFrames);
    }
    if (last < first) {
        first = 0;
        last = movie.frames - 1;
    }
    if (first < 0 || last >= movie.frames) {
        return false;
    }
    movie.frames = last - first + 1;
    m_exportFailure.bytesLeft = UncompressedBytes(kept, movie.frames);

    OpenedStreams opened(m_manager, source);
    HXWantedStreams wanted{};
    for (int s = 0; s < streams; ++s) {
        if (kept[s]) {
            if (!opened.Open(s, kept[s].get())) {
                return fail(HXExportFailure::Kind::Refused);
            }
            wanted[s] = kept[s].get();
        }
    }

    // The first frame is read once, before the export opens, and written as it was read:
    // filters that carry state from frame to frame (error diffusion, colour caches) must see
    // each frame once and in order. An 8-bit movie's filter is given that frame's colours.
    HXStreamBuffers out{};
    if (!m_manager.ReadFrame(source, wanted, out, first, first + 1, false)) {
        return fail(HXExportFailure::Kind::Unreadable, first);
    }
    if (video >= 0) {
        CopyDeliveredPalette(out[video], kept[video].get());
    }

    if (!filter.Open(movie, std::span(described.data(), static_cast<std::size_t>(streams)))) {
        return fail(HXExportFailure::Kind::Refused);
    }
    progress.SetRange(first, last);
    const uint64_t frameBytes = UncompressedBytes(kept, 1);
    std::array<std::unique_ptr<HXStreamBuffer>, kStreamSlots> blanks;
    bool written = true;
    for (int32_t f = first, n = 0; f <= last; ++f, ++n) {
        if (!progress.SetPos(f) || progress.IsCancelled()) {
            written = false;
            break;
        }
        // A frame no stream can deliver is a read failure, never a black frame in the file.
        if (f != first) {
            out = HXStreamBuffers{};
            if (!m_manager.ReadFrame(source, wanted, out, f, f + 1, false)) {
                fail(HXExportFailure::Kind::Unreadable, f);
                written = false;
                break;
            }
        }
        std::array<std::unique_ptr<MRPSTREAMDATA>, kStreamSlots> records;
        std::array<MRPSTREAMDATA*, kStreamSlots> data{};
        for (int s = 0; s < streams && written; ++s) {
            if (!kept[s]) {
                continue;
            }
            HXStreamBuffer* buffer = out[s];
            if (buffer == nullptr) {
                if (!blanks[s]) {
                    blanks[s] = CreateStreamBuffer(kept[s].get());
                    if (blanks[s]) {
                        blanks[s]->Clear();
                    }
                }
                buffer = blanks[s].get();
            }
            if (buffer == nullptr || !(records[s] = buffer->CreateStreamData())) {
                written = false;
                break;
            }
            data[s] = records[s].get();
        }
        if (!written ||
            !filter.WriteData(std::span(data.data(), static_cast<std::size_t>(streams)), n)) {
            fail(HXExportFailure::Kind::Unwritten, f);
            written = false;
            break;
        }
        m_exportFailure.bytesLeft -= std::min(m_exportFailure.bytesLeft, frameBytes);
    }
    const bool closed = filter.Close();
    if (written && !closed) {
        fail(HXExportFailure::Kind::Unwritten, last);
    }
    return written && closed;
}
