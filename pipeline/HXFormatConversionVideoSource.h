// One stream of another source, delivered in a target format through a format conversion
// stream; used to give an inserted movie's sound the format of the movie it joins.
#pragma once

#include <memory>

#include "HXFormatConversionStream.h"
#include "HXVideoSource.h"

class HXFormatConversionVideoSource : public HXVideoSource {
public:
    // frameCount -1 keeps the input's frame count.
    HXFormatConversionVideoSource(HXVideoSourceManager* manager, int id, int input, int inputStream,
                                  const MRPSTREAMINFO* target, int32_t frameOffset = 0,
                                  int32_t frameCount = -1);

    void ListInputs(std::vector<int>& inputs) const override;
    bool IsValid() const override { return true; }
    bool CanConvert() const { return m_conversion && m_conversion->CanConvert(); }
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

private:
    // Gives back what the first open took: the conversion, the input stream, the buffer.
    void Release();
    std::unique_ptr<HXFormatConversionStream> m_conversion;
    std::unique_ptr<HXStreamBuffer> m_output;
    HXStreamInfoPtr m_native; // the input's description while the stream is open
    bool m_conversionOpen = false;
    int m_input;
    int m_inputStream;
    int32_t m_frameOffset;
    int32_t m_lastRead = -1;
};
