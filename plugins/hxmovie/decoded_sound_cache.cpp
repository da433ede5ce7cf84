/*
 * Keeps decoded sound in the order it is appended and reads any held range back. New samples
 * gather in a memory tail, which moves to the end of a hidden temporary file when the next piece
 * would make it too large. File and tail form one continuous run of bytes: offsets below
 * m_fileBytes lie in the file, the rest in the tail. The first refused append closes the cache to
 * further ones, but what it holds stays readable.
 */
#include "decoded_sound_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace hxmovie {

namespace {

std::atomic<uint64_t> g_limit{kDefaultSoundCacheBytes};

// Written out in pieces this large: few system calls, little memory.
constexpr size_t kTailBytes = size_t{1} << 20;

// A file only this process can reach: made with its final name, mode 0600, and unlinked at
// once, so that nothing is left behind however the program ends.
int CreateHiddenFile() {
    const char* folder = std::getenv("TMPDIR");
    std::string name =
        std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/MRPXXXXXX.pcm";
    // The 4 is the length of ".pcm". mkostemps replaces the X characters in place, so the name
    // must be writable, and unlink then sees the final one.
    const int file = mkostemps(name.data(), 4, O_CLOEXEC);
    if (file >= 0) {
        unlink(name.c_str());
    }
    return file;
}

// pread or pwrite, repeated until every byte went or the file refuses.
template <typename Bytes, typename Transfer>
bool TransferAll(Transfer transfer, int file, Bytes* data, size_t size, uint64_t offset) {
    while (size > 0) {
        const ssize_t done = transfer(file, data, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too; otherwise a read at the end of the file would loop forever.
        if (done <= 0) {
            return false;
        }
        data += done;
        size -= static_cast<size_t>(done);
        offset += static_cast<uint64_t>(done);
    }
    return true;
}

} // namespace

uint64_t SoundCacheLimit() {
    return g_limit.load();
}

void SetSoundCacheLimit(uint64_t bytes) {
    g_limit.store(bytes);
}

HXDecodedSoundCache::HXDecodedSoundCache(uint32_t blockAlign, uint64_t limitBytes)
    : m_blockAlign(blockAlign), m_limit(limitBytes) {}

HXDecodedSoundCache::~HXDecodedSoundCache() {
    if (m_file >= 0) {
        close(m_file);
    }
}

bool HXDecodedSoundCache::WriteOut() {
    if (m_file < 0) {
        m_file = CreateHiddenFile();
    }
    if (m_file < 0 || !TransferAll(pwrite, m_file, m_tail.data(), m_tail.size(), m_fileBytes)) {
        return false;
    }
    // The counters move only after a complete write, so a failed one leaves the tail in memory and
    // still readable.
    m_fileBytes += m_tail.size();
    m_tail.clear();
    return true;
}

bool HXDecodedSoundCache::Append(std::span<const uint8_t> samples) {
    // Only whole blocks are kept: with a block of 4 bytes, 10 bytes become 8.
    const size_t bytes = samples.size() / m_blockAlign * m_blockAlign;
    if (m_full || m_fileBytes + m_tail.size() + bytes > m_limit) {
        // The flag stays set so that a smaller piece cannot slip in later and leave a gap.
        m_full = true;
        return false;
    }
    if (m_tail.size() + bytes > kTailBytes && !m_tail.empty() && !WriteOut()) {
        m_full = true;
        return false;
    }
    m_tail.insert(m_tail.end(), samples.begin(), samples.begin() + static_cast<ptrdiff_t>(bytes));
    m_end += static_cast<int64_t>(bytes / m_blockAlign);
    return true;
}

bool HXDecodedSoundCache::Read(int64_t first, std::span<uint8_t> target) const {
    if (first < 0) {
        return false;
    }
    uint64_t offset = static_cast<uint64_t>(first) * m_blockAlign;
    if (offset + target.size() > m_fileBytes + m_tail.size()) {
        return false;
    }
    size_t done = 0;
    // A range may span both parts: with 1000 bytes in the file, 80 bytes from offset 960 take 40
    // from the file and 40 from the start of the tail.
    if (offset < m_fileBytes) {
        const size_t fromFile =
            static_cast<size_t>(std::min<uint64_t>(target.size(), m_fileBytes - offset));
        if (!TransferAll(pread, m_file, target.data(), fromFile, offset)) {
            return false;
        }
        done = fromFile;
        offset += fromFile;
    }
    if (done < target.size()) {
        std::memcpy(target.data() + done, m_tail.data() + (offset - m_fileBytes),
                    target.size() - done);
    }
    return true;
}

} // namespace hxmovie
