// A movie made of still-image files, one file per frame, in the size, depth and colour table
// of the first file.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "HXPackedBitmap.h"
#include "HXVideoSource.h"
#include "HXVideoSourceManager.h"

// How fast a movie built from stills plays: whole frames per second as the build dialog gives
// them, or a frame duration in microseconds taken from another movie.
struct HXStillsPace {
    enum class Unit { FramesPerSecond, Microseconds };
    Unit unit = Unit::FramesPerSecond;
    uint32_t value = 15;

    static HXStillsPace FramesPerSecond(uint32_t fps) { return {Unit::FramesPerSecond, fps}; }
    static HXStillsPace Duration(uint32_t microseconds) {
        return {Unit::Microseconds, microseconds};
    }
};

// Reads one still as a frame; null when it cannot be read.
using HXStillReader = std::function<std::unique_ptr<HXPackedBitmap>(std::string_view path)>;

class HXBuildVideoSource : public HXVideoSource {
public:
    // Without a reader the stills are read by the built-in still formats alone.
    HXBuildVideoSource(HXVideoSourceManager* manager, int id, std::span<const std::string> files,
                       HXStillsPace pace, HXStillReader reader = {});

    bool IsValid() const override { return m_valid; }
    bool OpenStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool CloseStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) override;
    // Reads no other source: a concurrent read reads it in order.
    bool IsChainBottom() const override { return true; }
    bool MayTradeDelivered(int stream, const HXStreamBuffer& delivered) const override;
    bool GetKeyFrame(int32_t frame, int32_t& key) override;
    bool GetFirstFrame(int stream, int32_t& frame) override;
    bool GetLastFrame(int stream, int32_t& frame) override;
    bool Refresh() override { return m_valid; }

private:
    std::unique_ptr<HXPackedBitmap> LoadStill(std::string_view path) const;

    std::vector<std::string> m_files;
    HXStillReader m_reader;
    std::unique_ptr<HXPackedBitmap> m_frame;
    bool m_valid = false;
};
