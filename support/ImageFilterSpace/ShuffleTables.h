// Three channel tables laid out for byte shuffles on processors with AVX2: each table is cut
// into sixteen runs of sixteen entries by the high half of the value, and a vector of bytes is
// mapped with one shuffle per run on the low half. Every entry is looked up, not computed, so
// any table gives exactly the bytes of the table itself. A 24-bit row is taken 96 bytes at a
// time, regrouped so that each vector holds one channel, mapped and put back; rows whose
// channels share one table skip the regrouping.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ImageFilterSpace {

// The vectors the shuffles work on: 32 bytes, or 64 where the processor has AVX-512BW (the
// ends of rows then go on in 32).
enum class ShuffleWidth { Avx2, Avx512 };

class ShuffleTables {
public:
    // True when the processor can run this width.
    static bool Runs(ShuffleWidth width);
    // The widest that runs, Avx2 when none does.
    static ShuffleWidth Widest();

    // Channel tables of 256 entries each; they are copied.
    ShuffleTables(const unsigned char* blue, const unsigned char* green, const unsigned char* red,
                  ShuffleWidth width = Widest());

    // Maps count pixels (blue, green, red bytes) of in into out; in and out may be the same row.
    // Only where Runs(width) holds.
    void MapRow(const unsigned char* in, unsigned char* out, std::size_t count) const;

    // One run's shuffle operands, the same sixteen bytes in both halves of a vector.
    using Run = std::array<unsigned char, 32>;
    // Runs 0..7 serve bytes below 128: run k holds entries 16k..16k+15 combined by exclusive or
    // with those of run k - 1 (run 0 its own), so that runs 0..h cancel down to the entries of
    // high half h. Runs 8..15 serve the bytes from 128 on the same way from the top: run 15
    // holds entries 240..255 and run 7 + k those of high halves k + 7 and k + 8.
    struct alignas(32) Steps {
        std::array<Run, 16> runs;
    };

private:
    std::array<std::array<unsigned char, 256>, 3> m_channels{};
    std::array<Steps, 3> m_steps{};
    bool m_oneTable = false;
    ShuffleWidth m_width;
};

} // namespace ImageFilterSpace
