// Little-endian reads from a byte span that can never step outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The caller must have two readable bytes at p, as nothing is checked here. Bytes 0x34, 0x12 give
// 0x1234.
inline uint16_t HXLoadLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more moved up 24
// bits would run into the sign.
inline uint32_t HXLoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Every read checks the remaining length first; a failed read leaves the position unchanged.
class HXByteReader {
public:
    explicit HXByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Size() const { return m_bytes.size(); }
    std::size_t Position() const { return m_position; }
    // Cannot wrap below zero, because no method moves the position past the size.
    std::size_t Remaining() const { return m_bytes.size() - m_position; }

    // The end itself is a valid target and leaves nothing remaining.
    bool Seek(std::size_t position) {
        if (position > m_bytes.size()) {
            return false;
        }
        m_position = position;
        return true;
    }
    bool Skip(std::size_t count) {
        // Comparing with what is left avoids position + count, which could wrap for a huge count
        // and pass.
        if (count > Remaining()) {
            return false;
        }
        m_position += count;
        return true;
    }
    bool ReadU8(uint8_t& value) {
        if (Remaining() < 1) {
            return false;
        }
        value = m_bytes[m_position++];
        return true;
    }
    bool ReadU16(uint16_t& value) {
        if (Remaining() < 2) {
            return false;
        }
        value = HXLoadLE16(m_bytes.data() + m_position);
        m_position += 2;
        return true;
    }
    bool ReadU32(uint32_t& value) {
        if (Remaining() < 4) {
            return false;
        }
        value = HXLoadLE32(m_bytes.data() + m_position);
        m_position += 4;
        return true;
    }
    // A view of the next `count` bytes, consumed.
    bool Take(std::size_t count, std::span<const uint8_t>& out) {
        if (count > Remaining()) {
            return false;
        }
        out = m_bytes.subspan(m_position, count);
        m_position += count;
        return true;
    }

private:
    // Not owned: the caller's bytes must outlive the reader and the views from Take.
    std::span<const uint8_t> m_bytes;
    std::size_t m_position = 0;
};
