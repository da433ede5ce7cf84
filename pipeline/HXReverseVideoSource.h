// Plays a range of its input backwards: the streams of a kind in the mask run from the last
// frame of the range to the first, the others stay in order. Reversed sound is played
// backwards within each frame as well.
#pragma once

#include "HXVideoSource.h"

class HXReverseVideoSource : public HXVideoSource {
public:
    // length -1: to the input's last frame.
    HXReverseVideoSource(HXVideoSourceManager* manager, int id, int input, uint32_t mask,
                         int32_t firstFrame, int32_t length = -1);

    void ListInputs(std::vector<int>& inputs) const override;
    bool IsValid() const override { return m_valid; }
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
    bool Refresh() override;

    // The input frame that own frame `frame` of `stream` shows.
    int32_t InputFrame(int stream, int32_t frame) const;

private:
    bool CopyDescriptions();

    uint32_t m_mask;
    int m_input;
    int32_t m_firstFrame;
    int32_t m_length;
    bool m_valid = false;
};
