/*
 * Mirastel frame timing: frame rates as exact fractions, and which sample frames of a sound
 * belong to which movie frame. Shared by the program and by plug-ins so that a movie's sound
 * is cut into frames the same way everywhere; plain C, header only.
 *
 * Frame n holds the sample frames from floor(n * R / F) up to floor((n + 1) * R / F), where R is
 * the sample rate and F the frame rate. Consecutive frames tile the sound: nothing is lost or
 * repeated however long the sound, and a frame holds floor(R / F) or ceil(R / F) sample frames.
 */
#ifndef MRPFRAMETIME_H
#define MRPFRAMETIME_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Frames per second as num / den; both above zero in a usable rate. */
typedef struct MRPFRAMERATE {
    uint32_t num;
    uint32_t den;
} MRPFRAMERATE;

__extension__ typedef unsigned __int128 MRPWideCount;

/*
 * The rate a frame duration in whole microseconds stands for. Durations are rounded or cut to
 * whole microseconds wherever they are made, so a duration less than a microsecond away from
 * one of the usual rates (24000/1001, 24, 25, 30000/1001, 30, 50, 60000/1001, 60 and their
 * multiples up to eight times, and 12 and 15 of animation and sound-only movies) means that
 * rate; any other duration means exactly 1000000 / duration. Zero gives {0, 1}.
 */
static inline MRPFRAMERATE MRPFrameRateOfDuration(uint32_t microseconds) {
    static const MRPFRAMERATE kUsual[] = {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                                          {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};
    static const MRPFRAMERATE kSlow[] = {{12, 1}, {15, 1}};
    MRPFRAMERATE best = {1000000u, microseconds};
    double bestDistance = 1.0;
    unsigned i;
    unsigned multiple;
    if (microseconds == 0) {
        best.num = 0;
        best.den = 1;
        return best;
    }
    for (multiple = 1; multiple <= 8; ++multiple) {
        for (i = 0; i < sizeof kUsual / sizeof kUsual[0] + sizeof kSlow / sizeof kSlow[0]; ++i) {
            const int slow = i >= sizeof kUsual / sizeof kUsual[0];
            const MRPFRAMERATE base =
                slow ? kSlow[i - sizeof kUsual / sizeof kUsual[0]] : kUsual[i];
            double exact;
            double distance;
            if (slow && multiple > 1) {
                continue; /* their multiples are among the usual rates already */
            }
            exact = 1000000.0 * base.den / ((double)base.num * multiple);
            distance = exact > microseconds ? exact - microseconds : microseconds - exact;
            if (distance < bestDistance) {
                bestDistance = distance;
                best.num = base.num * multiple;
                best.den = base.den;
            }
        }
    }
    return best;
}

/* The first sample frame of movie frame `frame`; 0 for an unusable rate. */
static inline int64_t MRPSoundFrameStart(int64_t frame, uint32_t samplesPerSecond,
                                         MRPFRAMERATE rate) {
    if (frame <= 0 || rate.num == 0 || rate.den == 0) {
        return 0;
    }
    return (int64_t)((MRPWideCount)frame * samplesPerSecond * rate.den / rate.num);
}

/* The most sample frames one movie frame holds: ceil(R / F). */
static inline uint64_t MRPSoundFrameCapacity(uint32_t samplesPerSecond, MRPFRAMERATE rate) {
    if (rate.num == 0) {
        return 0;
    }
    return ((uint64_t)samplesPerSecond * rate.den + rate.num - 1) / rate.num;
}

/* The fewest movie frames that hold `samples` sample frames; 0 for an unusable rate. */
static inline int64_t MRPSoundFrameCount(int64_t samples, uint32_t samplesPerSecond,
                                         MRPFRAMERATE rate) {
    const MRPWideCount unit = (MRPWideCount)samplesPerSecond * rate.den;
    if (samples <= 0 || unit == 0) {
        return 0;
    }
    return (int64_t)(((MRPWideCount)samples * rate.num + unit - 1) / unit);
}

#ifdef __cplusplus
}
#endif

#endif /* MRPFRAMETIME_H */
