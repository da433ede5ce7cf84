// One open still-image file: decoded whole when it is opened, then described and handed out
// as a one-frame movie as often as the host asks.
#pragma once

#include <memory>

#include "mrpmedia.h"
#include "still_picture.h"

namespace hxstills {

class StillImport {
public:
    // Null when the file cannot be read; the reason has been told.
    static std::unique_ptr<StillImport> Open(const char* path);

    MRPMOVIEINFO MovieInfo() const;
    int32_t StreamInfoSize() const { return static_cast<int32_t>(sizeof(MRPVIDEOSTREAMINFO)); }
    bool StreamInfo(MRPSTREAMINFO& info, int32_t stream) const;
    bool Read(MRPSTREAMDATA* const* data, int32_t frame) const;

private:
    explicit StillImport(std::unique_ptr<StillPicture> picture) : m_picture(std::move(picture)) {}
    MRPBITMAPINFOHEADER Header() const;

    std::unique_ptr<StillPicture> m_picture;
};

} // namespace hxstills
