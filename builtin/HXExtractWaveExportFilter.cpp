/*
 * Writes one sound stream of a movie as a RIFF wave file. Open picks the stream and writes a
 * header whose two sizes are still zero, WriteData appends the sound and counts its bytes, and
 * Close fills in the sizes and commits the file. A non-null m_file marks the time between Open and
 * Close, and WriteData and Close fail outside it.
 */
#include "HXExtractWaveExportFilter.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "HXFilterExtension.h"
#include "HXStreamInfo.h"

namespace {

// RIFF numbers are stored low byte first: 0x01020304 becomes 04 03 02 01.
void PutWord(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void PutBytes(std::vector<uint8_t>& bytes, const void* source, std::size_t size) {
    if (size == 0) {
        return;
    }
    const std::size_t at = bytes.size();
    bytes.resize(at + size);
    std::memcpy(bytes.data() + at, source, size);
}

void PutId(std::vector<uint8_t>& bytes, const char* id) {
    PutBytes(bytes, id, 4);
}

// What a RIFF size field can count after the header and the format.
constexpr uint64_t kMaxRiffSize = 0xFFFFFFFFu;

} // namespace

HXExtractWaveExportFilter::HXExtractWaveExportFilter() {
    SetRecordText(m_exportInfo.extension, "wav");
    SetRecordText(m_exportInfo.name, "Microsoft WAV File");
    m_exportInfo.streamTypes = MRP_STREAM_SOUND;
    m_exportInfo.optionsSize = 0;
}

HXExtractWaveExportFilter::HXExtractWaveExportFilter(const HXExtractWaveExportFilter& source,
                                                     std::string_view path)
    : HXExclusiveObject(), HXExportFilter(source), HXBuiltInFilter() {
    SetRecordText(m_exportInfo.name, "Microsoft WAV file");
    m_exportInfo.streamTypes = MRP_STREAM_VIDEO | MRP_STREAM_SOUND;
    SetFile(path, false);
}

std::unique_ptr<HXExportFilter> HXExtractWaveExportFilter::Clone(std::string_view path) {
    HXExclusiveLock lock(*this);
    return std::unique_ptr<HXExportFilter>(new HXExtractWaveExportFilter(*this, path));
}

bool HXExtractWaveExportFilter::GetPreferredFormat(std::span<MRPSTREAMINFO* const>) {
    return true;
}

// These 20 bytes are written by Open and again over the same place by Close, so m_formatLength
// must be set before the first call and stay unchanged until Close.
std::vector<uint8_t> HXExtractWaveExportFilter::Header(uint32_t riffSize) const {
    std::vector<uint8_t> header;
    PutId(header, "RIFF");
    PutWord(header, riffSize);
    PutId(header, "WAVE");
    PutId(header, "fmt ");
    PutWord(header, m_formatLength);
    return header;
}

bool HXExtractWaveExportFilter::Open(const MRPMOVIEINFO& movie,
                                     std::span<MRPSTREAMINFO* const> streams) {
    HXExclusiveLock lock(*this);
    if (m_file) {
        return false;
    }
    // A negative stream count is raised to 0 first; cast directly, it would become a huge unsigned
    // number and the limit would be lost.
    const std::size_t count =
        std::min(streams.size(), static_cast<std::size_t>(std::max(movie.streams, 0)));
    int sound = -1;
    // The loop does not stop at a match, so the last sound stream wins: for video, sound, sound
    // the index is 2.
    for (std::size_t i = 0; i < count; ++i) {
        if (streams[i] != nullptr && streams[i]->kind == MRP_STREAM_SOUND) {
            sound = static_cast<int>(i);
        }
    }
    if (sound < 0) {
        return false;
    }
    const MRPSTREAMINFO* info = streams[static_cast<std::size_t>(sound)];
    const MRPWAVEFORMATEX* format = StreamInfoSoundFormat(info);
    if (format == nullptr) {
        return false;
    }
    // Changes go to a copy, so the caller's description stays as it was. PCM has no extra format
    // bytes, so its cbSize is cleared; for other formats the extra bytes must lie inside the
    // description, because they are read from it below.
    MRPWAVEFORMATEX head = *format;
    const bool pcm = head.wFormatTag == MRP_WAVE_FORMAT_PCM;
    if (pcm) {
        head.cbSize = 0;
    } else if (MRP_STREAMINFO_FORMAT_OFFSET + sizeof(MRPWAVEFORMATEX) + head.cbSize >
               MRPStreamInfoLength(info)) {
        return false;
    }
    m_formatLength = static_cast<uint32_t>(sizeof(MRPWAVEFORMATEX)) + head.cbSize;

    std::vector<uint8_t> start = Header(0);
    PutBytes(start, &head, sizeof(head));
    PutBytes(start, reinterpret_cast<const uint8_t*>(format) + sizeof(MRPWAVEFORMATEX),
             head.cbSize);
    PutId(start, "data");
    PutWord(start, 0);

    // Into the file the save made when it hands one over, else into a replacement of its own.
    auto file = std::make_unique<HXReplacingFile>();
    const bool made =
        GetOutputDescriptor() >= 0 ? file->Borrow(GetOutputDescriptor()) : file->Create(GetFile());
    if (!made || !file->Write(start)) {
        return false;
    }
    // Set only after the header is written, so a failed Open leaves the filter closed.
    m_file = std::move(file);
    m_soundStream = sound;
    m_soundBytes = 0;
    return true;
}

bool HXExtractWaveExportFilter::WriteData(std::span<MRPSTREAMDATA* const> data, int32_t) {
    HXExclusiveLock lock(*this);
    if (!m_file || m_soundStream < 0 || static_cast<std::size_t>(m_soundStream) >= data.size()) {
        return false;
    }
    const MRPSTREAMDATA* record = data[static_cast<std::size_t>(m_soundStream)];
    if (record == nullptr) {
        return false;
    }
    if (record->length == 0) {
        return true;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(record->data);
    // The sizes in the header are 32-bit: refuse sound they could not count.
    if (bytes == nullptr ||
        20 + uint64_t{m_formatLength} + 8 + m_soundBytes + record->length + 1 > kMaxRiffSize) {
        // The sum is the largest RIFF size Close could need, with one byte kept for padding. It is
        // taken in 64 bits so it cannot wrap, and it guarantees that the 32-bit casts in Close
        // lose nothing.
        return false;
    }
    if (!m_file->Write(std::span(bytes, record->length))) {
        return false;
    }
    m_soundBytes += record->length;
    return true;
}

bool HXExtractWaveExportFilter::Close() {
    HXExclusiveLock lock(*this);
    if (!m_file) {
        return false;
    }
    // Moved out first, so the filter counts as closed even when a step below fails.
    std::unique_ptr<HXReplacingFile> file = std::move(m_file);
    // RIFF chunks start at even offsets, so odd sound gets a zero byte that the RIFF size counts
    // but the data size does not. With a format of 18 bytes and 5 bytes of sound, the RIFF size is
    // 20 + 18 + 5 + 1 = 44, and the data size is 5, written at offset 42.
    const uint32_t pad = static_cast<uint32_t>(m_soundBytes & 1u);
    const uint32_t sound = static_cast<uint32_t>(m_soundBytes);
    bool ok = pad == 0 || file->Write(std::array<uint8_t, 1>{0});
    ok = ok && file->WriteAt(0, Header(20 + m_formatLength + sound + pad));
    std::vector<uint8_t> size;
    PutWord(size, sound);
    ok = ok && file->WriteAt(20 + uint64_t{m_formatLength} + 4, size);
    ok = ok && file->Commit();
    m_soundStream = -1;
    return ok;
}
