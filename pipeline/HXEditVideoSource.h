// A source made of ranges of other sources' frames: every cut-and-splice edit is one of these
// over the sources that already exist, so no frame data is ever copied by an edit.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "HXFrameMap.h"
#include "HXVideoSource.h"

class HXEditVideoSource : public HXVideoSource {
public:
    // frameDuration -1 takes the duration of the source of stream 0's first segment.
    HXEditVideoSource(HXVideoSourceManager* manager, int id, int64_t frameDuration = -1);

    // Maps own frames first..last of `stream` onto frame + offset of (source, sourceStream).
    // Streams are filled in order: stream 1 only once stream 0 has a segment. False when the
    // segment's format differs from the stream's first segment once decoded.
    bool AddSegment(int stream, int sourceStream, int32_t first, int32_t last, int32_t offset,
                    int source);

    bool Find(int stream, int32_t frame, int32_t& source, int32_t& sourceStream,
              int32_t& sourceFrame) const;
    bool GetEntrySource(int stream, int i, int32_t& source) const;
    bool GetEntry(int stream, int i, int32_t& source, int32_t& sourceStream) const;
    const HXFrameMap* GetFrameMap(int stream) const;

    void ListInputs(std::vector<int>& inputs) const override;
    bool IsValid() const override { return true; }
    bool OpenStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool CloseStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) override;
    bool CanReadConcurrently(const HXConcurrentReadDecisions& below) override;
    bool ReadFrameConcurrently(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                               HXFrameScratch& scratch) override;
    bool GetKeyFrame(int32_t frame, int32_t& key) override;
    bool GetFirstFrame(int stream, int32_t& frame) override;
    bool GetLastFrame(int stream, int32_t& frame) override;
    bool HasOptions(int32_t first, int32_t last, uint32_t mask) override;
    bool HasAbout(int32_t first, int32_t last, uint32_t mask) override;
    bool ModifyOptions(HXWindow parent, int32_t first, int32_t last, uint32_t mask) override;
    bool ShowAbout(HXWindow parent, int32_t first, int32_t last, uint32_t mask) override;
    void Describe(int32_t first, int32_t last, uint32_t mask, std::string& text) override;
    bool Refresh() override;

private:
    bool Rebuild();
    // The source covering `frame` in the first stream of a kind in the mask; -1 when none.
    int CoveringSource(int32_t frame, uint32_t mask) const;
    void CloseEntrySources(int stream, int count, const MRPSTREAMINFO* wanted);
    void CloseAll(int stream, const MRPSTREAMINFO* wanted);
    // Reads stream `stream`'s frame from the input it maps to through `read(source, inner,
    // delivered, sourceFrame)` into out[stream]; true also when no input covers the frame.
    using InputRead = std::function<bool(int source, const HXWantedStreams& inner,
                                         HXStreamBuffers& delivered, int32_t sourceFrame)>;
    bool ReadMappedStream(int stream, int32_t frame, HXStreamBuffers& out, const InputRead& read);

    std::array<std::unique_ptr<HXFrameMap>, kStreamSlots> m_maps;
    int64_t m_frameDuration;
};
