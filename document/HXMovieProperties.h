// The movie as its Properties dialog shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class HXVideoSourceManager;

struct HXMovieProperties {
    std::string file;
    std::string length; // "12.345 seconds"
    int64_t milliseconds = 0;
    bool hasVideo = false;
    int32_t frames = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string colours;         // "256", "16.8M", ...
    std::string framesPerSecond; // "15.0", as the dialog rounds it
    // The terminal's forms: the rate to three decimals ("29.970") and the length rounded to
    // the millisecond where the dialog's drops the fraction.
    std::string exactFramesPerSecond;
    std::string roundedLength;
    bool hasSound = false;
    std::string audioFormat; // "PCM 22.050KHz, 16 bit Mono"
};

HXMovieProperties DescribeMovie(const HXVideoSourceManager& manager, const std::string& file);

// The colour name of a depth: 8 "256", 15 "32K", 16 "64K", 24 "16.8M", 32 "4096M", else 2^bits.
std::string ColourCountName(int bits);
// 1e6 / microseconds per frame to three decimals: 33367 reads "29.970".
std::string ExactFramesPerSecond(uint32_t frameDuration);
// Milliseconds as "S.mmm seconds".
std::string LengthText(int64_t milliseconds);
