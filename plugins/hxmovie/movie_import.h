// One opened movie file behind an import handle: its index, its readers and the records the
// host asks for. Stream 0 is the video stream when there is one, the sound stream follows.
#pragma once

#include <cstdint>
#include <memory>

#include "backward_cache.h"
#include "movie_index.h"
#include "mrpframetime.h"
#include "mrpmedia.h"
#include "sound_reader.h"
#include "video_reader.h"

namespace hxmovie {

// Frame duration used when a file has sound only, the same as wave files get.
constexpr uint32_t kSoundOnlyFrameDuration = 66666;

class HXMovieImport {
public:
    static std::unique_ptr<HXMovieImport> Open(const char* path);

    MRPMOVIEINFO MovieInfo() const;
    int32_t StreamCount() const;
    int32_t StreamInfoSize(int32_t stream) const;
    bool StreamInfo(MRPSTREAMINFO& info, int32_t stream);
    bool Read(MRPSTREAMDATA* const* data, int32_t frame);

    // Bytes the index holds, for the memory figures.
    size_t IndexBytes() const;

private:
    HXMovieImport() = default;
    bool IsVideo(int32_t stream) const { return m_video && stream == 0; }
    bool IsSound(int32_t stream) const { return m_sound && stream == (m_video ? 1 : 0); }
    bool ReadVideo(MRPSTREAMDATA& data, int32_t frame);
    bool ReadSound(MRPSTREAMDATA& data, int32_t frame);

    std::unique_ptr<MovieIndex> m_index;
    std::unique_ptr<HXVideoReader> m_video;
    std::unique_ptr<HXBackwardCache> m_backward; // in front of m_video
    std::unique_ptr<HXSoundReader> m_sound;
    uint32_t m_frameDuration = kSoundOnlyFrameDuration;
    MRPFRAMERATE m_rate{0, 1};      // by which the sound is cut into frames
    uint32_t m_samplesPerFrame = 0; // the most one frame holds
    int32_t m_frames = 0;
};

} // namespace hxmovie
