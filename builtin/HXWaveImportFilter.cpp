/*
 * Serves the sample data of a wave file as movie frames cut along a fixed frame rate. The default
 * constructor makes a prototype, and Clone binds a copy to a path, opening the file briefly to
 * count its frames and closing it again. A clone must therefore be opened before use, and
 * GetStreamInfo must succeed before ReadData, since it sets the samples per frame that ReadData
 * requires. The layout found by Open is shared by the stream description and the frame arithmetic.
 */
#include "HXWaveImportFilter.h"

#include <algorithm>
#include <cstring>

#include "HXFilterExtension.h"
#include "mrpframetime.h"

HXWaveImportFilter::HXWaveImportFilter() {
    SetRecordText(m_importInfo.extension, "wav");
    SetRecordText(m_importInfo.name, "Wave");
    m_importInfo.streamTypes = MRP_STREAM_SOUND;
    m_importInfo.optionsSize = 0;
    m_movieInfo = MRPMOVIEINFO{sizeof(MRPMOVIEINFO), 0, kFrameDuration, 1};
}

HXWaveImportFilter::HXWaveImportFilter(const HXWaveImportFilter& source, std::string_view path)
    : HXExclusiveObject(), HXImportFilter(source), HXBuiltInFilter() {
    SetRecordText(m_importInfo.name, "Microsoft Wave");
    SetFile(path, false);
    // A file that cannot be opened or parsed still yields an object, marked invalid, so callers
    // have to check IsValid on what Clone returns.
    if (!IsValid() || !Open()) {
        SetValid(false);
        return;
    }
    // Every frame holds its share of the sound by the common frame grid, the last one what is
    // left, so that no sample is lost to a truncated per-frame length.
    const MRPWAVEFORMATEX& format = m_layout->Format();
    const int64_t frames = MRPSoundFrameCount(SampleFrames(), format.nSamplesPerSec, FrameRate());
    m_movieInfo.frames = static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
    Close();
}

std::unique_ptr<HXImportFilter> HXWaveImportFilter::Clone(std::string_view path) {
    HXExclusiveLock lock(*this);
    return std::unique_ptr<HXImportFilter>(new HXWaveImportFilter(*this, path));
}

// On success the file stays open, since Open goes on to read samples from it; when the layout is
// refused it is closed again.
bool HXWaveImportFilter::ReadHeader(std::string_view path, HXReadOnlyFile& file,
                                    HXWaveLayout& layout) {
    if (!file.Open(path)) {
        return false;
    }
    const auto read = [&file](uint64_t offset, std::span<uint8_t> bytes) {
        return file.ReadAt(offset, bytes);
    };
    if (!ReadWaveLayout(read, file.Size(), layout)) {
        file.Close();
        return false;
    }
    return true;
}

bool HXWaveImportFilter::Open() {
    HXExclusiveLock lock(*this);
    // Close takes the same lock again while it is held here, so the lock has to be re-entrant.
    Close();
    // Parsed into a local first: if the header is refused, m_layout stays null and the object
    // counts as closed.
    auto layout = std::make_unique<HXWaveLayout>();
    if (!ReadHeader(GetFile(), m_file, *layout)) {
        return false;
    }
    m_layout = std::move(layout);
    m_handle = 0;
    return true;
}

bool HXWaveImportFilter::Close() {
    HXExclusiveLock lock(*this);
    m_file.Close();
    m_layout.reset();
    m_handle = kClosed;
    return true;
}

// Needs an open layout. The extra-size field of PCM is ignored, whatever it holds.
uint32_t HXWaveImportFilter::ExtraFormatBytes() const {
    const MRPWAVEFORMATEX& format = m_layout->Format();
    return format.wFormatTag == MRP_WAVE_FORMAT_PCM ? 0u : uint32_t{format.cbSize};
}

bool HXWaveImportFilter::GetStreamInfoSize(int, uint32_t& size) {
    HXExclusiveLock lock(*this);
    if (!m_layout) {
        return false;
    }
    // Must agree with the smallest length GetStreamInfo accepts: 34 bytes for PCM, 56 for a format
    // with 22 extra bytes.
    size = 34 + ExtraFormatBytes();
    return true;
}

bool HXWaveImportFilter::GetStreamInfo(MRPSTREAMINFO* info, int) {
    HXExclusiveLock lock(*this);
    if (!m_layout || info == nullptr) {
        return false;
    }
    const MRPWAVEFORMATEX& format = m_layout->Format();
    const uint32_t extra = ExtraFormatBytes();
    // PCM needs only the first 16 bytes; other formats bring their extra-size field and bytes.
    const uint32_t copied = format.wFormatTag == MRP_WAVE_FORMAT_PCM ? 16 : 18 + extra;
    // The most sample frames one movie frame can hold. At 8000 Hz and about 15 frames a second the
    // share is some 533.3, so frame lengths vary and buffers need the larger one.
    const uint64_t samples = MRPSoundFrameCapacity(format.nSamplesPerSec, FrameRate());
    if (samples == 0 || samples > UINT32_MAX || MRPStreamInfoLength(info) < 34 + extra ||
        copied > m_layout->format.size()) {
        return false;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(info);
    info->kind = MRP_STREAM_SOUND;
    info->independentFrames = 1;
    info->size = 26 + extra;
    m_samplesPerFrame = static_cast<uint32_t>(samples);
    std::memcpy(bytes + MRP_STREAMINFO_SAMPLES_OFFSET, &m_samplesPerFrame, 4);
    std::memcpy(bytes + MRP_STREAMINFO_FORMAT_OFFSET, m_layout->format.data(), copied);
    return true;
}

bool HXWaveImportFilter::ReadData(std::span<MRPSTREAMDATA*> data, int32_t frame) {
    HXExclusiveLock lock(*this);
    if (data.empty() || data[0] == nullptr || !m_layout || frame < 0 || m_samplesPerFrame == 0) {
        return false;
    }
    MRPSTREAMDATA& record = *data[0];
    const MRPWAVEFORMATEX& format = m_layout->Format();
    const int64_t first = MRPSoundFrameStart(frame, format.nSamplesPerSec, FrameRate());
    // The frame number is widened before adding 1, so the largest one does not overflow. The end
    // is cut to the sound there is, which shortens the last frame.
    const int64_t end = std::min(
        MRPSoundFrameStart(int64_t{frame} + 1, format.nSamplesPerSec, FrameRate()), SampleFrames());
    // Must come before the subtraction below, whose negative result would turn into a huge
    // unsigned count. A frame starting exactly at the end passes and returns zero bytes.
    if (first > SampleFrames()) {
        return false;
    }
    const uint64_t offset = uint64_t(first) * format.nBlockAlign;
    // The caller's buffer is rounded down to whole sample frames: 1001 bytes at 4 per block allow
    // 1000.
    const uint64_t count =
        std::min<uint64_t>(uint64_t(end - first) * format.nBlockAlign,
                           record.length / format.nBlockAlign * format.nBlockAlign);
    auto* target = reinterpret_cast<uint8_t*>(record.data);
    if (count > 0 &&
        (target == nullptr || !m_file.ReadAt(m_layout->dataStart + offset,
                                             std::span(target, static_cast<std::size_t>(count))))) {
        return false;
    }
    // Frames differ by a sample frame and the last rarely fills the buffer: say how much of
    // it is sound.
    record.length = static_cast<uint32_t>(count);
    return true;
}

MRPFRAMERATE HXWaveImportFilter::FrameRate() const {
    return MRPFrameRateOfDuration(m_movieInfo.frameDuration);
}

// Rounds down, so a partial sample frame at the end is ignored: 10 bytes at 4 per block count as
// 2. The block size cannot be zero, as ReadWaveLayout refuses such formats.
int64_t HXWaveImportFilter::SampleFrames() const {
    return m_layout->dataLength / m_layout->Format().nBlockAlign;
}

// Each sound frame can be read without the ones before it, so it is its own key.
bool HXWaveImportFilter::GetNearestKeyFrame(int, int32_t frame, int32_t& key) {
    key = frame;
    return true;
}

bool HXWaveImportFilter::CanOpenFile(std::string_view path) {
    HXReadOnlyFile file;
    HXWaveLayout layout;
    return ReadHeader(path, file, layout);
}
