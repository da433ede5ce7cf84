/*
 * Turns the current movie's stream information into the texts and numbers of a properties display.
 * DescribeMovie walks the streams and uses the small formatting functions above it; without a
 * movie only the file name is filled in.
 */
#include "HXMovieProperties.h"

#include <cstdint>
#include <cstdio>

#include "HXApplyFilter.h"
#include "HXReconcileConversions.h"
#include "HXStreamInfo.h"
#include "HXVideoSourceManager.h"

// Depths that ColourDepthName knows keep its name; 32 bits has a fixed text, and the rest are
// counted as a power of two, so 12 bits would give 4096.
std::string ColourCountName(int bits) {
    if (std::string name = ColourDepthName(bits); !name.empty()) {
        return name;
    }
    if (bits == 32) {
        return "4096M";
    }
    // 62 is the largest shift whose result a signed 64-bit integer holds.
    if (bits < 0 || bits > 62) {
        return std::to_string(bits);
    }
    return std::to_string(int64_t{1} << bits);
}

std::string ExactFramesPerSecond(uint32_t frameDuration) {
    char buffer[32];
    // The duration is in microseconds and must not be zero: 40000 gives 25.000.
    std::snprintf(buffer, sizeof buffer, "%.3f", 1e6 / frameDuration);
    return buffer;
}

std::string LengthText(int64_t milliseconds) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld.%03lld seconds",
                  static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000));
    return buffer;
}

HXMovieProperties DescribeMovie(const HXVideoSourceManager& manager, const std::string& file) {
    HXMovieProperties properties;
    properties.file = file;
    const MRPMOVIEINFO* movie = manager.GetCurrentMovieInfo();
    if (movie == nullptr) {
        return properties;
    }
    // A still without a rate has no length.
    const bool timed = movie->frameDuration != MRP_NO_FRAME_RATE && movie->frameDuration != 0;
    properties.milliseconds =
        timed && movie->frames > 0 ? int64_t{movie->frames} * movie->frameDuration / 1000 : 0;
    properties.length = LengthText(properties.milliseconds);
    const int64_t microseconds = timed ? int64_t{movie->frames} * movie->frameDuration : 0;
    // Adding half a millisecond rounds instead: 10 frames of 33367 make 333670 microseconds, shown
    // as 0.333 above and 0.334 here.
    properties.roundedLength = LengthText((microseconds + 500) / 1000);
    for (int s = 0; s < movie->streams; ++s) {
        const MRPSTREAMINFO* info = manager.GetCurrentStreamInfo(s);
        if (info == nullptr) {
            continue;
        }
        if (info->kind == MRP_STREAM_VIDEO) {
            // The kind checked just before is what permits this cast. With several video streams
            // the last one's values remain.
            const auto* video = reinterpret_cast<const MRPVIDEOSTREAMINFO*>(info);
            properties.hasVideo = true;
            properties.frames = movie->frames;
            properties.width = video->header.biWidth;
            properties.height = video->header.biHeight;
            properties.colours = ColourCountName(video->header.biBitCount);
            properties.framesPerSecond = timed ? FramesPerSecondText(movie->frameDuration) : "0.0";
            properties.exactFramesPerSecond =
                timed ? ExactFramesPerSecond(movie->frameDuration) : "0.000";
        } else if (info->kind == MRP_STREAM_SOUND) {
            properties.hasSound = true;
            properties.audioFormat = HXReconcile::SoundFormatName(info);
        }
    }
    return properties;
}
