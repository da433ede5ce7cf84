// The bottom of every chain: the frames and sound of one file, read through one import filter.
// The file is open only while some stream is open. Compressed video asked for out of sequence
// is decoded forward from the nearest key frame.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "HXMovieReader.h"
#include "HXVideoSource.h"

class HXImportVideoSource : public HXVideoSource {
public:
    // Descriptions given as shorter than this still get this much room: a 40-byte image header
    // and a full colour table.
    static constexpr uint32_t kMinStreamInfoLength = 1080;

    // Reads the movie and stream descriptions once, opening and closing the file for it.
    HXImportVideoSource(HXVideoSourceManager* manager, int id,
                        std::unique_ptr<HXMovieReader> reader, bool rendered = false);
    ~HXImportVideoSource() override;

    bool IsValid() const override;
    bool HasOpenStreams() const override;
    bool OpenStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool CloseStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) override;
    bool GetKeyFrame(int32_t frame, int32_t& key) override;
    bool GetFirstFrame(int stream, int32_t& frame) override;
    bool GetLastFrame(int stream, int32_t& frame) override;
    bool HasAbout(int32_t first, int32_t last, uint32_t mask) override;
    bool ShowAbout(HXWindow parent, int32_t first, int32_t last, uint32_t mask) override;
    bool Refresh() override;
    // Reads no other source: a concurrent read reads it in order.
    bool IsChainBottom() const override { return true; }
    bool MayTradeDelivered(int stream, const HXStreamBuffer& delivered) const override;
    bool IsRenderedSource() const override { return m_rendered; }

    // The number of the last video frame delivered; -1 when none or after a failure.
    int32_t GetLastFrameRead() const { return m_lastFrameRead.load(); }

private:
    void ReadDescriptions();
    int32_t StartFrame(const HXWantedStreams& wanted, int32_t frame, bool& video);

    std::unique_ptr<HXMovieReader> m_reader;
    std::array<std::unique_ptr<HXStreamBuffer>, kStreamSlots> m_buffers;
    std::array<std::unique_ptr<MRPSTREAMDATA>, kStreamSlots> m_records;
    mutable std::array<std::recursive_mutex, kStreamSlots> m_readLocks;
    bool m_valid = false;
    std::array<int, kStreamSlots> m_opens{};
    int m_importOpens = 0;
    std::atomic<int32_t> m_lastFrameRead{-1};
    bool m_rendered;
};
