// A chain of edit filters for each stream kind, with the format conversions each filter
// needs in front of it. The process source passes every frame it reads through one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "HXEditFilter.h"
#include "HXFormatConversionStream.h"
#include "HXFrameScratch.h"
#include "HXStreamBuffer.h"
#include "HXStreamInfo.h"

// A format record as filters exchange it: MRPIMAGEDATAFORMAT for video, MRPSOUNDDATAFORMAT
// for sound, in a block with room for a filter to write a whole video record either way.
class HXFilterFormat {
public:
    // Empty (Data() null) when the description is not a video or sound description.
    HXFilterFormat(const MRPSTREAMINFO* info, int32_t filterIndex);

    void* Data() { return m_block.empty() ? nullptr : m_block.data(); }
    const void* Data() const { return m_block.empty() ? nullptr : m_block.data(); }
    // The description the record stands for (independent frames); null when the record's
    // size word does not fit its block or names no usable format.
    HXStreamInfoPtr ToStreamInfo() const;

private:
    HXFilterFormat() = default;

    uint32_t m_kind = 0; // a stream kind bit of the media records
    std::vector<uint8_t> m_block;
};

// Index 0 for video, 1 for sound: the numbering of edit-filter records.
int FilterKindOfStream(const MRPSTREAMINFO* info);

class HXFilterProcess {
public:
    static constexpr int kKinds = 2;

    HXFilterProcess() = default;
    // Closes what is open and releases every filter (a plug-in filter's library with it).
    ~HXFilterProcess();
    HXFilterProcess(const HXFilterProcess&) = delete;
    HXFilterProcess& operator=(const HXFilterProcess&) = delete;

    // Filters of kind 0 or 1 only, already acquired; the process releases them when it goes.
    bool AddFilter(std::unique_ptr<HXEditFilter> filter);
    // Negotiates the kind's chain from `input`; the chain's output description, or null when
    // some filter needs a format no conversion can make.
    HXStreamInfoPtr GetOutputFormat(int kind, const MRPSTREAMINFO* input);
    // Opens every filter of the kind and makes its buffers and conversions.
    bool Open(int kind, const MRPSTREAMINFO* input);
    // The number of frames of the segment the filters cover.
    void SetSegmentFrames(int32_t frames) { m_segmentFrames = frames; }
    // Runs the chain on `buffer`, which then points at the result (owned by the process or the
    // caller); `frame` is its number within the segment. With skip set, filters that depend on
    // nothing before them are not run.
    bool Process(int kind, HXStreamBuffer*& buffer, int32_t frame, bool skip);
    // Whether every chain may run for several frames at once: independent frames, filters
    // that allow it and stateless conversions in front of them.
    bool CanProcessConcurrently() const;
    // Process for one frame of a concurrent read: the same work into the scratch's buffers,
    // leaving the process's own buffers alone.
    bool ProcessConcurrently(int kind, HXStreamBuffer*& buffer, HXFrameScratch& scratch);
    bool Close(int kind);
    // Forgets the negotiated formats; the next GetOutputFormat negotiates again.
    void Renegotiate();

    bool IsIndependent(int kind) const;
    bool IsOpen(int kind) const;
    int FilterCount(int kind) const;
    // The first filter of the video chain, else of the sound chain; null when both are empty.
    HXEditFilter* FirstFilter() const;

private:
    struct ConversionInfo {
        std::unique_ptr<HXFormatConversionStream> conversion;
        HXStreamInfoPtr preferred;
        std::unique_ptr<HXStreamBuffer> converted;
        std::unique_ptr<HXEditFilter> filter;
        HXStreamInfoPtr output;
        // Made at the first frame processed one at a time: a chain read in steps writes
        // into its frames' scratch instead, and holds no frame of its own.
        std::unique_ptr<HXStreamBuffer> outputBuffer;
        bool conversionOpen = false;
        bool filterOpen = false;
    };
    struct Chain {
        std::vector<ConversionInfo> filters;
        HXStreamInfoPtr input;
        HXStreamInfoPtr output;
        bool negotiated = false;
        bool independent = true;
        bool open = false;
    };

    static bool IsKind(int kind) { return kind >= 0 && kind < kKinds; }
    // The chain of `kind` when it is negotiated and open and there is a frame to process.
    Chain* ReadyChain(int kind, const HXStreamBuffer* buffer);
    // Makes `buffer` for `info` when there is none yet.
    static bool MadeBuffer(std::unique_ptr<HXStreamBuffer>& buffer, const MRPSTREAMINFO* info);
    static bool RunFilter(ConversionInfo& info, HXStreamBuffer& in, HXStreamBuffer& out);
    void CloseChain(Chain& chain);

    std::array<Chain, kKinds> m_chains;
    int32_t m_segmentFrames = 0;
};
