/*
 * Packs a list of strings into bytes and unpacks it again. Both directions share one escape rule:
 * a count or length that would look like a marker moves to the next wider form, so a marker cannot
 * be mistaken for a value. The unpacking side gets its bytes through Reader::Take, whose bounds
 * test turns a truncated list into an exception.
 */
#include "FileSpace/StringList.h"

#include "ExceptionSpace/Exceptions.h"

namespace FileSpace {
namespace {

void PutWord(std::vector<unsigned char>& out, uint16_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void PutDoubleWord(std::vector<unsigned char>& out, uint32_t value) {
    PutWord(out, static_cast<uint16_t>(value & 0xFFFF));
    PutWord(out, static_cast<uint16_t>(value >> 16));
}

class Reader {
public:
    explicit Reader(std::span<const unsigned char> bytes) : m_bytes(bytes) {}

    std::span<const unsigned char> Take(std::size_t count) {
        // m_position never passes the end, so this subtraction cannot wrap, whereas m_position +
        // count could for a huge count.
        if (m_bytes.size() - m_position < count) {
            ExceptionSpace::Throw<ExceptionSpace::Parameter>("The list file is damaged");
        }
        const auto taken = m_bytes.subspan(m_position, count);
        m_position += count;
        return taken;
    }
    uint8_t Byte() { return Take(1)[0]; }
    uint16_t Word() {
        const auto b = Take(2);
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    uint32_t DoubleWord() {
        // The low half is read in its own statement because the operands of | have no fixed order
        // of evaluation.
        const uint32_t low = Word();
        return low | static_cast<uint32_t>(Word()) << 16;
    }
    std::size_t Left() const { return m_bytes.size() - m_position; }

private:
    std::span<const unsigned char> m_bytes;
    std::size_t m_position = 0;
};

} // namespace

std::vector<unsigned char> WriteStringList(std::span<const std::string> strings) {
    std::vector<unsigned char> out;
    const std::size_t count = strings.size();
    // A count of exactly 0xFFFF takes the long form, since the reader treats that word as the
    // marker.
    if (count < 0xFFFF) {
        PutWord(out, static_cast<uint16_t>(count));
    } else {
        PutWord(out, 0xFFFF);
        PutDoubleWord(out, static_cast<uint32_t>(count));
    }
    for (const std::string& text : strings) {
        // A length of 300 is written as FF 2C 01, and 65534 as FF FF FF FE FF 00 00.
        const std::size_t length = text.size();
        if (length < 255) {
            out.push_back(static_cast<unsigned char>(length));
        } else if (length < 0xFFFE) {
            out.push_back(0xFF);
            PutWord(out, static_cast<uint16_t>(length));
        } else {
            out.push_back(0xFF);
            PutWord(out, 0xFFFF);
            PutDoubleWord(out, static_cast<uint32_t>(length));
        }
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

std::vector<std::string> ReadStringList(std::span<const unsigned char> bytes) {
    Reader reader(bytes);
    uint32_t count = reader.Word();
    if (count == 0xFFFF) {
        count = reader.DoubleWord();
    }
    std::vector<std::string> strings;
    // Every entry takes at least its length byte, so a count beyond the bytes left is damage
    // found before anything is reserved for it.
    if (count > reader.Left()) {
        // Asking for one byte more than is left makes Take throw its damage exception, so the code
        // below is not reached.
        reader.Take(reader.Left() + 1);
    }
    strings.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = reader.Byte();
        if (length == 0xFF) {
            length = reader.Word();
            if (length == 0xFFFF) {
                length = reader.DoubleWord();
            }
        }
        const auto text = reader.Take(length);
        strings.emplace_back(text.begin(), text.end());
    }
    return strings;
}

} // namespace FileSpace
