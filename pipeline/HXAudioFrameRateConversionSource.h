// The sound stream of another source cut into chunks of a new frame length. Each new frame is
// assembled from pieces of one or more input frames.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "HXSoundBuffer.h"
#include "HXVideoSource.h"

class HXAudioFrameRateConversionSource : public HXVideoSource {
public:
    struct Piece {
        int32_t inputFrame = 0;
        uint32_t offset = 0; // bytes into that frame's sound
        uint32_t length = 0; // bytes
    };

    HXAudioFrameRateConversionSource(HXVideoSourceManager* manager, int id, int input,
                                     int inputStream, uint32_t newDuration);
    ~HXAudioFrameRateConversionSource() override;

    void ListInputs(std::vector<int>& inputs) const override;
    bool IsValid() const override;
    bool OpenStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool CloseStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) override;
    bool GetKeyFrame(int32_t frame, int32_t& key) override;
    bool GetFirstFrame(int stream, int32_t& frame) override;
    bool GetLastFrame(int stream, int32_t& frame) override;
    void Describe(int32_t first, int32_t last, uint32_t mask, std::string& text) override;
    bool Refresh() override;

    const std::vector<Piece>& GetPieces(int32_t frame) const;

private:
    bool Build();
    // Gives back what the first open took: the input stream and the work buffer.
    void Release();

    std::vector<std::vector<Piece>> m_chunks;
    int m_input;
    int m_inputStream;
    uint32_t m_duration;
    std::unique_ptr<HXSoundBuffer> m_work;
    HXStreamInfoPtr m_inputInfo; // the input's own description, in which it is read
    bool m_valid = false;
};
