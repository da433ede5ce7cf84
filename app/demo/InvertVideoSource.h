// A source on top of another that delivers its pictures as negatives and its sound unchanged:
// the smallest example of a source that asks an older source for frames through the manager.
#pragma once

#include <array>
#include <memory>

#include "HXVideoSource.h"

class InvertVideoSource final : public HXVideoSource {
public:
    InvertVideoSource(HXVideoSourceManager* manager, int id, int input);

    bool IsValid() const override { return m_valid; }
    void ListInputs(std::vector<int>& inputs) const override { inputs.push_back(m_input); }
    bool OpenStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool CloseStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) override;
    bool GetKeyFrame(int32_t frame, int32_t& key) override;
    bool GetFirstFrame(int stream, int32_t& frame) override;
    bool GetLastFrame(int stream, int32_t& frame) override;
    bool Refresh() override;
    void Describe(int32_t first, int32_t last, uint32_t mask, std::string& text) override;

private:
    bool CopyInputDescriptions();

    int m_input;
    bool m_valid = false;
    std::array<std::unique_ptr<HXStreamBuffer>, kStreamSlots> m_buffers;
};
