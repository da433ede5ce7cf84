// A movie made up in memory: 8-bit frames whose pixels count the frame number, and 8-bit PCM
// sound whose samples do the same.
#pragma once

#include <array>
#include <memory>

#include "HXVideoSource.h"

class SyntheticMovieSource final : public HXVideoSource {
public:
    struct Shape {
        int frames = 30;
        uint32_t frameDuration = 66666;
        int32_t width = 64;
        int32_t height = 48;
        uint32_t sampleRate = 22050;
    };

    SyntheticMovieSource(HXVideoSourceManager* manager, int id, const Shape& shape);

    bool IsValid() const override { return true; }
    bool OpenStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool CloseStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) override;
    bool GetKeyFrame(int32_t frame, int32_t& key) override;
    bool GetFirstFrame(int stream, int32_t& frame) override;
    bool GetLastFrame(int stream, int32_t& frame) override;
    bool Refresh() override { return true; }
    void Describe(int32_t first, int32_t last, uint32_t mask, std::string& text) override;

private:
    std::array<std::unique_ptr<HXStreamBuffer>, kStreamSlots> m_buffers;
};
