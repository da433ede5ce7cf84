// One stream of another source at a new frame duration: re-timed, or with frames repeated and
// dropped so that the movie keeps its length.
#pragma once

#include <vector>

#include "HXVideoSource.h"

class HXVideoFrameRateConversionSource : public HXVideoSource {
public:
    HXVideoFrameRateConversionSource(HXVideoSourceManager* manager, int id, int input,
                                     int inputStream, uint32_t newDuration, bool dropDuplicate);

    void ListInputs(std::vector<int>& inputs) const override;
    bool IsValid() const override;
    // Opening and closing go straight to the input's stream, in the caller's description.
    bool HasOpenStreams() const override;
    bool OpenStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool CloseStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) override;
    bool GetKeyFrame(int32_t frame, int32_t& key) override;
    bool GetFirstFrame(int stream, int32_t& frame) override;
    bool GetLastFrame(int stream, int32_t& frame) override;
    void Describe(int32_t first, int32_t last, uint32_t mask, std::string& text) override;
    bool Refresh() override;

    // The input frame shown as `frame`.
    int32_t InputFrame(int32_t frame) const;

private:
    bool Build();

    int m_input;
    int m_inputStream;
    std::vector<int32_t> m_table; // empty: the frames are only re-timed
    uint32_t m_duration;
    bool m_dropDuplicate;
    bool m_valid = false;
    int m_opens = 0;
};
