/*
 * Stores what one frame needs across its two passes. During the fetch pass NoteRead records how
 * each bottom read ended, and Keep or Take stores the delivered buffer; after BeginProcess,
 * NotedRead and Kept answer the same requests in the same order. Buffer and GiveBack lend out
 * stage buffers in between. Entries are freed by flags rather than erased, so the next frame can
 * refill their storage.
 */
#include "HXFrameScratch.h"

#include <cstring>
#include <new>

#include "HXPackedBitmap.h"
#include "HXSoundBuffer.h"
#include "HXStreamInfo.h"

namespace {

// Reuses the block in `into` if its sizes match, otherwise builds a new one from the header.
// `into` is replaced only once the new block has proved usable.
bool CopyFrame(const HXPackedBitmap& from, std::unique_ptr<HXStreamBuffer>& into) {
    const MRPBITMAPINFOHEADER* header = from.GetHeader();
    if (header == nullptr) {
        return false;
    }
    // The kind is checked before the cast, since a slot may still hold a sound buffer from an
    // earlier frame.
    auto* frame = into && into->Kind() == MRP_STREAM_VIDEO
                      ? static_cast<HXPackedBitmap*>(into.get())
                      : nullptr;
    // The same layout: header, colour table and pixels are one block of the same size.
    const bool fits = frame != nullptr && frame->GetHeader() != nullptr &&
                      frame->GetHeaderSize() == from.GetHeaderSize() &&
                      frame->GetPixelCapacity() == from.GetPixelCapacity();
    if (!fits) {
        auto made = std::make_unique<HXPackedBitmap>(header);
        // The copy below writes the source's full pixel capacity, so a new block may be larger but
        // not smaller.
        if (!made->IsValid() || made->GetHeaderSize() != from.GetHeaderSize() ||
            made->GetPixelCapacity() < from.GetPixelCapacity()) {
            return false;
        }
        frame = made.get();
        into = std::move(made);
    }
    std::memcpy(frame->GetHeader(), header, from.GetHeaderSize());
    std::memcpy(frame->GetBits(), from.GetBits(), from.GetPixelCapacity());
    return true;
}

bool CopySound(const HXSoundBuffer& from, std::unique_ptr<HXStreamBuffer>& into) {
    if (!into || into->Kind() != MRP_STREAM_SOUND) {
        into = std::make_unique<HXSoundBuffer>(nullptr);
    }
    static_cast<HXSoundBuffer&>(*into).CopyFrom(from);
    return true;
}

} // namespace

bool CopyStreamBuffer(const HXStreamBuffer& from, std::unique_ptr<HXStreamBuffer>& into) {
    // A copy that finds no memory fails the frame rather than the program.
    try {
        if (from.Kind() == MRP_STREAM_VIDEO) {
            return CopyFrame(static_cast<const HXPackedBitmap&>(from), into);
        }
        if (from.Kind() == MRP_STREAM_SOUND) {
            return CopySound(static_cast<const HXSoundBuffer&>(from), into);
        }
    } catch (const std::bad_alloc&) {
        // An interrupted copy may have left the buffer half changed, so it is dropped; the slot
        // gets a new one at its next use.
        into.reset();
    }
    return false;
}

void HXFrameScratch::BeginFetch() {
    m_pass = Pass::Fetch;
    // Cleared here and not in BeginProcess, which has to see a failure from the fetch pass.
    m_failed = false;
    m_discarding = false;
    m_reads.clear();
    for (KeptBuffer& kept : m_kept) {
        kept.used = false;
        kept.taken = false;
    }
    GiveBackAll();
}

void HXFrameScratch::BeginProcess() {
    m_pass = Pass::Process;
    m_discarding = false;
    // Only the taken marks are cleared; the notes and copies themselves are what this pass works
    // from.
    for (BottomRead& read : m_reads) {
        read.taken = false;
    }
    for (KeptBuffer& kept : m_kept) {
        kept.taken = false;
    }
    GiveBackAll();
}

void HXFrameScratch::NoteRead(int source, int32_t frame, bool read) {
    m_reads.push_back({source, frame, read, false});
}

bool HXFrameScratch::NotedRead(int source, int32_t frame) {
    for (BottomRead& read : m_reads) {
        // Takes the oldest matching note not yet used. If frame 7 was read twice, first with
        // success and then without, the answers are true and then false.
        if (!read.taken && read.source == source && read.frame == frame) {
            read.taken = true;
            return read.read;
        }
    }
    return false;
}

// The slot stays free until Fill marks it, so a failed copy does not use it up. The reference
// holds only until m_kept grows again.
HXFrameScratch::KeptBuffer& HXFrameScratch::FreeSlot() {
    for (KeptBuffer& kept : m_kept) {
        if (!kept.used) {
            return kept;
        }
    }
    return m_kept.emplace_back();
}

void HXFrameScratch::Fill(KeptBuffer& slot, int source, int stream, int32_t frame) {
    slot.source = source;
    slot.stream = stream;
    slot.frame = frame;
    slot.used = true;
}

bool HXFrameScratch::Keep(int source, int stream, int32_t frame, const HXStreamBuffer& delivered) {
    KeptBuffer& slot = FreeSlot();
    if (!CopyStreamBuffer(delivered, slot.buffer)) {
        return false;
    }
    Fill(slot, source, stream, frame);
    return true;
}

bool HXFrameScratch::Take(int source, int stream, int32_t frame, HXStreamBuffer& delivered) {
    KeptBuffer& slot = FreeSlot();
    // A trade needs a video block left in the slot by an earlier frame. Without one, or if
    // SwapBlocks refuses, the frame is copied.
    if (slot.buffer && slot.buffer->Kind() == MRP_STREAM_VIDEO &&
        delivered.Kind() == MRP_STREAM_VIDEO &&
        static_cast<HXPackedBitmap&>(*slot.buffer)
            .SwapBlocks(static_cast<HXPackedBitmap&>(delivered))) {
        Fill(slot, source, stream, frame);
        return true;
    }
    return Keep(source, stream, frame, delivered);
}

HXStreamBuffer* HXFrameScratch::Kept(int source, int stream, int32_t frame) {
    // The process pass asks in the order the fetch pass kept, so the first one not yet
    // handed out is the one: a frame read twice is answered twice.
    for (KeptBuffer& kept : m_kept) {
        if (kept.used && !kept.taken && kept.source == source && kept.stream == stream &&
            kept.frame == frame) {
            kept.taken = true;
            return kept.buffer.get();
        }
    }
    return nullptr;
}

bool HXFrameScratch::Fits(StageBuffer& stage, const MRPSTREAMINFO* info) {
    // The descriptions are compared in both directions, so a match in one direction alone is not
    // enough.
    if (!stage.buffer || !StreamInfoEqual(stage.info.get(), info) ||
        !StreamInfoEqual(info, stage.info.get())) {
        return false;
    }
    if (stage.buffer->Kind() != MRP_STREAM_VIDEO) {
        return true;
    }
    // Another stage may have written a header or colours of its own into the block.
    const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info);
    auto& frame = static_cast<HXPackedBitmap&>(*stage.buffer);
    if (header == nullptr || !frame.ResetHeader(*header)) {
        return false;
    }
    frame.SetPalette(info);
    return true;
}

// Three stages of one format need two buffers: the first writes A, the second writes B and gives
// back A, and the third writes A again.
HXStreamBuffer* HXFrameScratch::Buffer(const MRPSTREAMINFO* info) {
    for (StageBuffer& stage : m_stages) {
        if (!stage.inUse && Fits(stage, info)) {
            stage.inUse = true;
            return stage.buffer.get();
        }
    }
    StageBuffer made;
    // A copy of the description is stored, so later comparisons do not depend on the caller's
    // block staying alive.
    made.info = CopyStreamInfo(info);
    made.buffer = made.info ? CreateStreamBuffer(info) : nullptr;
    if (!made.buffer) {
        return nullptr;
    }
    made.inUse = true;
    // Growth of m_stages moves the entries but not the buffers they point to, so pointers handed
    // out earlier stay good.
    return m_stages.emplace_back(std::move(made)).buffer.get();
}

void HXFrameScratch::GiveBack(const HXStreamBuffer* buffer) {
    for (StageBuffer& stage : m_stages) {
        if (stage.buffer.get() == buffer) {
            stage.inUse = false;
            return;
        }
    }
}

// Run at the start of both passes, so a buffer that a failed stage never gave back becomes free
// again.
void HXFrameScratch::GiveBackAll() {
    for (StageBuffer& stage : m_stages) {
        stage.inUse = false;
    }
}
