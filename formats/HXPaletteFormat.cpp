/*
 * Loads a palette file into a fixed table of red, green, blue entries, and encodes colour tables
 * into the same two formats. The constructor checks the extension, reads twelve bytes and hands
 * the open file to the RIFF reader or, after rewinding, to the text reader. Either reader may
 * leave entries half filled when it fails, but it sets the count last, and valid_ takes its
 * result. RgbQuads depends on both and converts the entries on first use. The encoders are free
 * functions that share none of this state.
 */
#include "HXPaletteFormat.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "mrpinputfile.h"

namespace {

// Packs the first character into the lowest byte, the order ReadWords uses, so a tag compares as
// one integer: "data" gives 0x61746164. The array size of 5 is four characters and the terminator.
constexpr uint32_t FourCC(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
           uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24;
}

bool ReadWords(std::FILE* file, uint32_t* words, std::size_t count) {
    uint8_t bytes[12];
    // The count is tested before the read because the buffer holds just three words.
    if (count > 3 || std::fread(bytes, 4, count, file) != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        words[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                   uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24;
    }
    return true;
}

// Lines are read as the classic 80-byte line buffer does: at most 79 characters, so a longer
// line arrives as several.
constexpr int kLineBuffer = 80;

// An optional sign, then decimal digits handed one by one to takeDigit until a non-digit or
// until takeDigit declines one. False when no digit follows the sign.
template <typename TakeDigit>
bool ParseSignedDigits(const char*& at, bool& negative, TakeDigit takeDigit) {
    negative = false;
    if (*at == '+' || *at == '-') {
        negative = *at == '-';
        ++at;
    }
    if (!std::isdigit(static_cast<unsigned char>(*at))) {
        return false;
    }
    // A declined digit is not consumed: the pointer stays on it and the result is still true.
    while (std::isdigit(static_cast<unsigned char>(*at)) && takeDigit(uint32_t(*at - '0'))) {
        ++at;
    }
    return true;
}

// A decimal integer with an optional sign. The value wraps in 32 bits, which keeps its low
// byte exact however long the digit string is.
bool ParseInteger(const char*& at, uint32_t& value) {
    value = 0;
    bool negative = false;
    if (!ParseSignedDigits(at, negative, [&value](uint32_t digit) {
            value = value * 10u + digit;
            return true;
        })) {
        return false;
    }
    if (negative) {
        value = 0u - value;
    }
    return true;
}

// Three numbers separated by one or more spaces; tabs do not separate, and whatever follows
// the third number is ignored.
bool ParseColourLine(const char* line, uint32_t (&values)[3]) {
    const char* at = line;
    for (int i = 0; i < 3; ++i) {
        const char* before = at;
        while (*at == ' ') {
            ++at;
        }
        // Spaces are optional before the first number but required before the others, so "10-5 3"
        // fails although "-5" would parse.
        if (i > 0 && at == before) {
            return false;
        }
        if (!ParseInteger(at, values[i])) {
            return false;
        }
    }
    return true;
}

void PutLE16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLE32(std::vector<uint8_t>& out, uint32_t value) {
    PutLE16(out, value & 0xFFFFu);
    PutLE16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

std::string EncodeJascPalette(std::span<const MRPRGBQUAD> entries) {
    // Clamping first keeps the count line and the colour lines in step: 300 entries give "256" and
    // 256 lines.
    const std::size_t count = std::min(entries.size(), kPaletteMaxEntries);
    std::string text = "JASC-PAL\n0100\n" + std::to_string(count) + "\n";
    for (std::size_t i = 0; i < count; ++i) {
        text += std::to_string(entries[i].rgbRed) + " " + std::to_string(entries[i].rgbGreen) +
                " " + std::to_string(entries[i].rgbBlue) + "\n";
    }
    return text;
}

std::vector<uint8_t> EncodeMicrosoftPalette(std::span<const MRPRGBQUAD> entries) {
    const auto count = static_cast<uint32_t>(std::min(entries.size(), kPaletteMaxEntries));
    std::vector<uint8_t> bytes;
    bytes.reserve(24 + 4 * count);
    PutTag(bytes, "RIFF");
    // The RIFF size leaves out its own tag and size field: 4 bytes of form type, 8 of chunk
    // header, 4 of version and count, then the colours. For 256 colours that is 1040 in a file of
    // 1048 bytes.
    PutLE32(bytes, count * 4 + 16);
    PutTag(bytes, "PAL ");
    PutTag(bytes, "data");
    // The version and count words belong to the chunk, hence the extra 4; ReadRiff subtracts them
    // again.
    PutLE32(bytes, count * 4 + 4);
    PutLE16(bytes, 0x0300);
    PutLE16(bytes, count);
    for (uint32_t i = 0; i < count; ++i) {
        bytes.push_back(entries[i].rgbRed);
        bytes.push_back(entries[i].rgbGreen);
        bytes.push_back(entries[i].rgbBlue);
        bytes.push_back(0);
    }
    return bytes;
}

HXPaletteFile::HXPaletteFile(std::string_view path) {
    if (!HasPaletteExtension(path)) {
        return;
    }
    const int fd = MRPOpenInputFile(std::string(path).c_str(), nullptr);
    File file(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
    if (!file) {
        // A successful fdopen hands the descriptor to the FILE, which closes it; after a failed
        // one it must be closed here.
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    uint32_t head[3];
    if (!ReadWords(file.get(), head, 3)) {
        return;
    }
    // The twelve bytes read leave the file at the first chunk header, where ReadRiff starts.
    if (head[0] == FourCC("RIFF") && head[2] == FourCC("PAL ")) {
        valid_ = ReadRiff(file.get());
        return;
    }
    // Text and binary reads are the same here: the text form reads from the start again.
    std::rewind(file.get());
    valid_ = ReadJasc(file.get());
}

bool HXPaletteFile::HasPaletteExtension(std::string_view path) {
    if (path.size() < 4) {
        return false;
    }
    const std::string_view tail = path.substr(path.size() - 4);
    constexpr std::string_view kExtension = ".PAL";
    for (std::size_t i = 0; i < 4; ++i) {
        if (std::toupper(static_cast<unsigned char>(tail[i])) != kExtension[i]) {
            return false;
        }
    }
    return true;
}

bool HXPaletteFile::ReadRiff(std::FILE* file) {
    uint32_t chunk[2];
    // Seeking beyond the end can succeed, so a file without a data chunk ends the loop at the next
    // failed header read.
    for (;;) {
        if (!ReadWords(file, chunk, 2)) {
            return false;
        }
        if (chunk[0] == FourCC("data")) {
            break;
        }
        // Chunks are skipped by their stated size alone: palette writers never pad them.
        if (fseeko(file, off_t(chunk[1]), SEEK_CUR) != 0) {
            return false;
        }
    }
    const uint32_t chunkSize = chunk[1];
    // The first test must precede the unsigned subtraction, which would wrap below 4. The second
    // keeps the read inside entries_: size 1028 gives 256 colours and passes, 1032 gives 257 and
    // is refused.
    if (chunkSize < 4 || (chunkSize - 4) / 4 > kPaletteMaxEntries) {
        return false;
    }
    const auto count = uint16_t((chunkSize - 4) / 4);
    uint8_t header[4];
    if (std::fread(header, 1, 4, file) != 4) {
        return false;
    }
    version_ = uint16_t(header[0] | header[1] << 8);
    // Colours are read straight into the array, so an entry must match the four bytes of the file
    // exactly.
    static_assert(sizeof(Entry) == 4);
    if (std::fread(entries_.data(), 4, count, file) != count) {
        return false;
    }
    count_ = count;
    return true;
}

bool HXPaletteFile::ReadJasc(std::FILE* file) {
    char line[kLineBuffer];
    if (!std::fgets(line, kLineBuffer, file) || std::strncmp(line, "JASC-PAL", 8) != 0) {
        return false;
    }
    // The second line must be present, but its content is not examined.
    if (!std::fgets(line, kLineBuffer, file)) {
        return false;
    }
    if (!std::fgets(line, kLineBuffer, file)) {
        return false;
    }
    const char* at = line;
    while (std::isspace(static_cast<unsigned char>(*at))) {
        ++at;
    }
    // Digits stop counting once past 256, so an absurd count stays absurd instead of wrapping
    // into range.
    long long count = 0;
    bool negative = false;
    if (!ParseSignedDigits(at, negative, [&count](uint32_t digit) {
            // For "99999" the count grows to 999, the fourth digit is declined, and the range
            // check below refuses it.
            if (count > 256) {
                return false;
            }
            count = count * 10 + digit;
            return true;
        })) {
        return false;
    }
    if (negative) {
        count = -count;
    }
    if (count < 0 || count > 256) {
        return false;
    }
    for (long long i = 0; i < count; ++i) {
        uint32_t rgb[3];
        if (!std::fgets(line, kLineBuffer, file) || !ParseColourLine(line, rgb)) {
            return false;
        }
        // The casts keep the low byte of each number, so 300 is stored as 44 and -1 as 255.
        entries_[std::size_t(i)] = {uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]), 0};
    }
    count_ = uint16_t(count);
    return true;
}

std::span<const MRPRGBQUAD> HXPaletteFile::RgbQuads() {
    if (!valid_) {
        return {};
    }
    // The converted table is kept in the object, so later calls reuse it and the returned span
    // must not outlive the object.
    if (!quads_) {
        auto& quads = quads_.emplace();
        for (std::size_t i = 0; i < count_; ++i) {
            quads[i] = {entries_[i].blue, entries_[i].green, entries_[i].red, 0};
        }
    }
    return std::span<const MRPRGBQUAD>(quads_->data(), count_);
}
