#include "HXPaletteFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxEntries = 256;

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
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

// The palette is written to a new file beside the target and renamed over it, so a failure
// (a full disk shows up at write, flush or close) leaves any earlier file as it was.
bool WriteWhole(std::string_view path, const void* bytes, std::size_t length) {
    const std::string name(path);
    std::string temporary = name + ".MRPXXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        std::remove(temporary.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes, 1, length, file) == length;
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    // mkstemp makes the file private; a palette is an ordinary user file.
    ok = ok && ::chmod(temporary.c_str(), 0666 & ~CurrentUmask()) == 0;
    ok = ok && std::rename(temporary.c_str(), name.c_str()) == 0;
    if (!ok) {
        std::remove(temporary.c_str());
    }
    return ok;
}

} // namespace

bool WriteJascPalette(std::string_view path, std::span<const MRPRGBQUAD> entries) {
    const std::size_t count = std::min(entries.size(), kMaxEntries);
    std::string text = "JASC-PAL\n0100\n" + std::to_string(count) + "\n";
    for (std::size_t i = 0; i < count; ++i) {
        text += std::to_string(entries[i].rgbRed) + " " + std::to_string(entries[i].rgbGreen) +
                " " + std::to_string(entries[i].rgbBlue) + "\n";
    }
    return WriteWhole(path, text.data(), text.size());
}

bool WriteMicrosoftPalette(std::string_view path, std::span<const MRPRGBQUAD> entries) {
    const auto count = static_cast<uint32_t>(std::min(entries.size(), kMaxEntries));
    std::vector<uint8_t> bytes;
    bytes.reserve(24 + 4 * count);
    PutTag(bytes, "RIFF");
    PutLE32(bytes, count * 4 + 16);
    PutTag(bytes, "PAL ");
    PutTag(bytes, "data");
    PutLE32(bytes, count * 4 + 4);
    PutLE16(bytes, 0x0300);
    PutLE16(bytes, count);
    for (uint32_t i = 0; i < count; ++i) {
        bytes.push_back(entries[i].rgbRed);
        bytes.push_back(entries[i].rgbGreen);
        bytes.push_back(entries[i].rgbBlue);
        bytes.push_back(0);
    }
    return WriteWhole(path, bytes.data(), bytes.size());
}
