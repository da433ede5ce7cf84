/*
 * Holds the stream records of one movie frame on its way to export, either as references or as
 * copies. After Reset, Refer notes a record whose pointers still lead to the original contents,
 * while Keep also copies the contents and turns the pointers to the copy, so that the record no
 * longer depends on the stream buffer. The copies' storage survives Reset and only grows, so later
 * frames can reuse it; m_kept holds the bytes in use.
 */
#include "HXExportFrame.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

namespace {

// Grows a copy's storage; false when there is no memory for it (on the reading thread an
// exception would end the program).
bool Reserve(std::vector<std::byte>& copy, std::size_t bytes) {
    try {
        copy.resize(std::max(copy.size(), bytes));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

void HXExportFrame::Reset(int32_t frame) {
    m_frame = frame;
    m_status = Status::Read;
    m_records = {};
    m_kept = {};
}

bool HXExportFrame::Refer(int stream, HXStreamBuffer& buffer) {
    std::unique_ptr<MRPSTREAMDATA> record = buffer.CreateStreamData();
    if (!record || stream < 0 || stream >= kStreamSlots) {
        return false;
    }
    m_data[stream] = *record;
    // Points into this object's own m_data, so the entry is good only while the object stays in
    // place.
    m_records[stream] = &m_data[stream];
    return true;
}

bool HXExportFrame::Keep(int stream, HXStreamBuffer& buffer) {
    if (!Refer(stream, buffer)) {
        return false;
    }
    MRPSTREAMDATA& record = m_data[stream];
    if (record.header == nullptr) {
        return false;
    }
    std::vector<std::byte>& copy = m_copies[stream];
    const auto* header = static_cast<const std::byte*>(record.header);
    if (record.kind == MRP_STREAM_VIDEO) {
        // A video record's pixels follow its header in one block, `data` bytes on.
        const std::size_t bytes = std::size_t{record.data} + record.length;
        if (!Reserve(copy, bytes)) {
            return false;
        }
        std::memcpy(copy.data(), header, bytes);
        m_kept[stream] = bytes;
        // Set only after Reserve, which may move the storage. data is an offset from the header
        // here and needs no change.
        record.header = copy.data();
        return true;
    }
    if (record.kind == MRP_STREAM_SOUND) {
        // The wave format, then the samples at an address of their own.
        const auto* format = static_cast<const MRPWAVEFORMATEX*>(record.header);
        const std::size_t formatBytes = sizeof(MRPWAVEFORMATEX) + format->cbSize;
        // Rounds up to a multiple of 16: 50 format bytes put the samples at 64.
        const std::size_t samplesAt = (formatBytes + 15) / 16 * 16;
        const std::size_t bytes = samplesAt + record.length;
        if (!Reserve(copy, bytes)) {
            return false;
        }
        std::memcpy(copy.data(), header, formatBytes);
        if (record.length != 0) {
            std::memcpy(copy.data() + samplesAt, reinterpret_cast<const void*>(record.data),
                        record.length);
        }
        m_kept[stream] = bytes;
        record.header = copy.data();
        record.data = reinterpret_cast<uintptr_t>(copy.data() + samplesAt);
        return true;
    }
    return false;
}

std::span<MRPSTREAMDATA* const> HXExportFrame::Records(int streams) const {
    // A count out of range is cut to the slots there are; a slot not filled since Reset is null.
    return std::span(m_records.data(),
                     static_cast<std::size_t>(std::clamp(streams, 0, kStreamSlots)));
}

HXFrameScratch& HXExportFrame::Scratch() {
    if (!m_scratch) {
        m_scratch = std::make_unique<HXFrameScratch>();
    }
    return *m_scratch;
}

std::size_t HXExportFrame::KeptBytes() const {
    return std::accumulate(m_kept.begin(), m_kept.end(), std::size_t{0});
}
