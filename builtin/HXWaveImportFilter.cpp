#include "HXWaveImportFilter.h"

#include <algorithm>
#include <cstring>

#include "HXFilterExtension.h"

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
    if (!IsValid() || !Open()) {
        SetValid(false);
        return;
    }
    const MRPWAVEFORMATEX& format = m_layout->Format();
    const uint64_t duration = m_movieInfo.frameDuration;
    const uint64_t samplesPerFrame = uint64_t{format.nSamplesPerSec} * duration / 1000000;
    uint64_t frames = 0;
    if (format.wFormatTag == MRP_WAVE_FORMAT_PCM && format.nBlockAlign != 0 &&
        samplesPerFrame != 0) {
        // Whole movie frames of whole sample frames. Going through truncated milliseconds
        // instead loses one frame each time a movie of N full frames is saved and reopened.
        frames = uint64_t{m_layout->dataLength} / format.nBlockAlign / samplesPerFrame;
    } else if (duration != 0) {
        const uint64_t milliseconds =
            uint64_t{m_layout->dataLength} * 1000 / format.nAvgBytesPerSec;
        frames = milliseconds * 1000 / duration;
    }
    m_movieInfo.frames = static_cast<int32_t>(std::min<uint64_t>(frames, INT32_MAX));
    Close();
}

std::unique_ptr<HXImportFilter> HXWaveImportFilter::Clone(std::string_view path) {
    HXExclusiveLock lock(*this);
    return std::unique_ptr<HXImportFilter>(new HXWaveImportFilter(*this, path));
}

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
    Close();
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

uint32_t HXWaveImportFilter::ExtraFormatBytes() const {
    const MRPWAVEFORMATEX& format = m_layout->Format();
    return format.wFormatTag == MRP_WAVE_FORMAT_PCM ? 0u : uint32_t{format.cbSize};
}

bool HXWaveImportFilter::GetStreamInfoSize(int, uint32_t& size) {
    HXExclusiveLock lock(*this);
    if (!m_layout) {
        return false;
    }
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
    const uint64_t samples = uint64_t{format.nSamplesPerSec} * m_movieInfo.frameDuration / 1000000;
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
    const uint64_t offset = uint64_t{format.nBlockAlign} * m_samplesPerFrame * uint64_t(frame);
    if (offset > m_layout->dataLength) {
        return false;
    }
    uint64_t count = std::min<uint64_t>(record.length, m_layout->dataLength - offset);
    count -= count % format.nBlockAlign;
    auto* target = reinterpret_cast<uint8_t*>(record.data);
    if (count > 0 &&
        (target == nullptr || !m_file.ReadAt(m_layout->dataStart + offset,
                                             std::span(target, static_cast<std::size_t>(count))))) {
        return false;
    }
    // The last frame of a file rarely fills the buffer: say how much of it is sound.
    record.length = static_cast<uint32_t>(count);
    return true;
}

bool HXWaveImportFilter::GetNearestKeyFrame(int, int32_t frame, int32_t& key) {
    key = frame;
    return true;
}

bool HXWaveImportFilter::CanOpenFile(std::string_view path) {
    HXReadOnlyFile file;
    HXWaveLayout layout;
    return ReadHeader(path, file, layout);
}
