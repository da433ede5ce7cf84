// A movie made of still-image files, one file per frame, in the size, depth and colour table
// of the first file.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "HXPackedBitmap.h"
#include "HXVideoSource.h"
#include "HXVideoSourceManager.h"

class HXBuildVideoSource : public HXVideoSource {
public:
    HXBuildVideoSource(HXVideoSourceManager* manager, int id, std::span<const std::string> files,
                       HXStillsPace pace);

    bool IsValid() const override { return m_valid; }
    bool OpenStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool CloseStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) override;
    bool GetKeyFrame(int32_t frame, int32_t& key) override;
    bool GetFirstFrame(int stream, int32_t& frame) override;
    bool GetLastFrame(int stream, int32_t& frame) override;
    bool Refresh() override { return m_valid; }

private:
    std::vector<std::string> m_files;
    std::unique_ptr<HXPackedBitmap> m_frame;
    bool m_valid = false;
};
