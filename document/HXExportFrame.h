// The records of one frame on its way to an export filter. A frame read ahead of the writer
// keeps copies of its bytes, because the chain's sources reuse their buffers for the next
// frame; a frame written at once only points at the sources' buffers, and so does a frame
// read concurrently, at the buffers of its own scratch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "HXVideoSource.h"

class HXExportFrame {
public:
    enum class Status {
        Read,       // every kept stream has its record
        Unreadable, // the chain could not deliver the frame
        Unwritable, // a stream's buffer gave no record for the filter
    };

    // Forgets the records of the previous frame; the copies' storage stays for the next one.
    void Reset(int32_t frame);
    // Hands the buffer's record over as it is: the buffer must stay unchanged until written.
    bool Refer(int stream, HXStreamBuffer& buffer);
    // Keeps a copy of what the buffer's record describes, so the buffer may change at once.
    bool Keep(int stream, HXStreamBuffer& buffer);

    int32_t Frame() const { return m_frame; }
    Status GetStatus() const { return m_status; }
    void SetStatus(Status status) { m_status = status; }
    // One entry per stream slot, null for streams the export leaves out.
    std::span<MRPSTREAMDATA* const> Records(int streams) const;
    // The bytes this frame's copies hold.
    std::size_t KeptBytes() const;
    // What a concurrent read of the frame writes into; kept for the next frame read into it.
    HXFrameScratch& Scratch();

private:
    std::array<MRPSTREAMDATA, kStreamSlots> m_data{};
    std::array<MRPSTREAMDATA*, kStreamSlots> m_records{};
    std::array<std::vector<std::byte>, kStreamSlots> m_copies;
    std::array<std::size_t, kStreamSlots> m_kept{};
    std::unique_ptr<HXFrameScratch> m_scratch;
    int32_t m_frame = -1;
    Status m_status = Status::Read;
};
