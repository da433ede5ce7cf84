// The buffer of one stream for one frame: a video frame or the sound of one movie frame.
#pragma once

#include <memory>

#include "mrpmedia.h"

class HXStreamBuffer {
public:
    virtual ~HXStreamBuffer() = default;

    // A record describing this buffer for an import or export filter; the caller owns it.
    virtual std::unique_ptr<MRPSTREAMDATA> CreateStreamData() = 0;
    // Get ready to be filled through the record.
    virtual void PrepareStreamData(MRPSTREAMDATA& data) = 0;
    // Take over the length written through the record.
    virtual void AcceptStreamData(const MRPSTREAMDATA& data) = 0;
    // Black or silence.
    virtual int Clear() = 0;
    // Take the colour table of a video description; buffers without one ignore it.
    virtual void SetPalette(const MRPSTREAMINFO* /*info*/) {}

    virtual uint32_t Kind() const = 0;

    void* GetHeaderBlock() const { return m_header; }

protected:
    HXStreamBuffer() = default;
    HXStreamBuffer(const HXStreamBuffer&) = delete;
    HXStreamBuffer& operator=(const HXStreamBuffer&) = delete;

    void* m_header = nullptr;
};

// A new frame for kind 1, a new sound buffer for kind 4, null for anything else.
std::unique_ptr<HXStreamBuffer> CreateStreamBuffer(const MRPSTREAMINFO* info);
