// Wave files made byte by byte, for the cases no producer writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mrpmedia.h"

// Builds a file in memory through chained calls, each appending at the end. Lengths are written
// exactly as given and not checked against what follows, which is what lets tests make broken
// files.
class WaveBytes {
public:
    // Copies exactly four characters, so a shorter string must not be passed.
    WaveBytes& Id(const char* id) {
        m_bytes.insert(m_bytes.end(), id, id + 4);
        return *this;
    }
    // Lowest byte first, as wave files need: 44100 becomes 44 AC 00 00.
    WaveBytes& Word(uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
        return *this;
    }
    WaveBytes& Half(uint16_t value) {
        m_bytes.push_back(static_cast<uint8_t>(value));
        m_bytes.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }
    WaveBytes& Bytes(std::size_t count, uint8_t value) {
        m_bytes.insert(m_bytes.end(), count, value);
        return *this;
    }
    // The RIFF length stays 0, so files made here are readable only by a reader that does not
    // depend on it.
    WaveBytes& Riff() { return Id("RIFF").Word(0).Id("WAVE"); }
    // A 16-byte PCM format chunk.
    WaveBytes& Pcm(uint32_t rate, uint16_t channels, uint16_t bits) {
        const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
        return Id("fmt ")
            .Word(16)
            .Half(1)
            .Half(channels)
            .Word(rate)
            .Word(rate * align)
            .Half(align)
            .Half(bits);
    }
    // A data chunk of `count` bytes counting up from 0.
    WaveBytes& Data(uint32_t count) {
        // Values wrap after 255, and an odd count gets no pad byte.
        Id("data").Word(count);
        for (uint32_t i = 0; i < count; ++i) {
            m_bytes.push_back(static_cast<uint8_t>(i));
        }
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return m_bytes; }

    std::string Write(const std::string& name) const {
        const auto path = std::filesystem::path(MIRASTEL_BINARY_DIR) / "tests" / "waves" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(m_bytes.data()),
                  static_cast<std::streamsize>(m_bytes.size()));
        return path.string();
    }

private:
    std::vector<uint8_t> m_bytes;
};

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
