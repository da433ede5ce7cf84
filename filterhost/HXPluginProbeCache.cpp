/*
 * Remembers the verdict on each plug-in library in a small text file, one line per library. The
 * constructor reads the file into a map keyed by path, Find and Set work on that map alone, and
 * nothing reaches the disk until Save. Reading is forgiving: a file or line that cannot be used
 * only means that the libraries concerned are described again.
 */
#include "HXPluginProbeCache.h"

#include "HXReplacingFile.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A cache larger than this is not the program's: it is not read.
constexpr std::uintmax_t kLargestCacheFile = 1u << 20;

// These words are the file format. Changing one makes the lines already written with it
// unreadable, and their libraries are then probed again.
const char* VerdictWord(HXPluginVerdict verdict) {
    switch (verdict) {
    case HXPluginVerdict::Described:
        return "described";
    case HXPluginVerdict::Crashed:
        return "crashed";
    case HXPluginVerdict::Hung:
        return "hung";
    }
    return "crashed";
}

// Compares against VerdictWord so that reading and writing cannot drift apart. A new verdict must
// join this list too, or its lines are ignored when read.
std::optional<HXPluginVerdict> VerdictOf(const std::string& word) {
    for (const HXPluginVerdict verdict :
         {HXPluginVerdict::Described, HXPluginVerdict::Crashed, HXPluginVerdict::Hung}) {
        if (word == VerdictWord(verdict)) {
            return verdict;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<HXPluginStamp> PluginStampOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    // The time becomes one 64-bit count of nanoseconds: 2 s and 5 ns give 2000000005. Since stat
    // follows links, size and time are those of the target while the path stays as given.
    return HXPluginStamp{path, static_cast<uint64_t>(status.st_size),
                         int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

HXPluginProbeCache::HXPluginProbeCache(std::string file) : m_file(std::move(file)) {
    std::error_code error;
    if (m_file.empty() || !std::filesystem::is_regular_file(m_file, error) ||
        std::filesystem::file_size(m_file, error) > kLargestCacheFile || error) {
        return;
    }
    std::ifstream in(m_file);
    std::string line;
    // Each line: verdict, size, modification time in nanoseconds, then the path to the end.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word;
        Entry entry;
        // Taking exactly one space after the time leaves the rest of the line as the path, so
        // "described 4096 2000000005 /opt/a b.so" yields "/opt/a b.so" with its inner space.
        if (!(fields >> word >> entry.size >> entry.modifiedNs) || fields.get() != ' ') {
            continue;
        }
        const auto verdict = VerdictOf(word);
        std::string path;
        std::getline(fields, path);
        if (verdict && !path.empty()) {
            entry.verdict = *verdict;
            m_entries[path] = entry;
        }
    }
}

std::optional<HXPluginVerdict> HXPluginProbeCache::Find(const HXPluginStamp& stamp) const {
    const auto found = m_entries.find(stamp.path);
    if (found == m_entries.end() || found->second.size != stamp.size ||
        found->second.modifiedNs != stamp.modifiedNs) {
        return std::nullopt;
    }
    return found->second.verdict;
}

void HXPluginProbeCache::Set(const HXPluginStamp& stamp, HXPluginVerdict verdict) {
    // A path with a line break cannot be written as a line; it is described at every start.
    if (stamp.path.find('\n') == std::string::npos) {
        m_entries[stamp.path] = {stamp.size, stamp.modifiedNs, verdict};
    }
}

bool HXPluginProbeCache::Save() const {
    if (m_file.empty()) {
        return false;
    }
    const std::filesystem::path file(m_file);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        return false;
    }
    ::chmod(file.parent_path().c_str(), 0700);
    std::string text;
    for (const auto& [path, entry] : m_entries) {
        // Libraries that are gone are dropped here, which keeps the file from growing. The entry's
        // own size and time are written, not the current ones, so a library changed since its
        // verdict still counts as changed.
        if (PluginStampOf(path)) {
            text += std::string(VerdictWord(entry.verdict)) + ' ' + std::to_string(entry.size) +
                    ' ' + std::to_string(entry.modifiedNs) + ' ' + path + '\n';
        }
    }
    // The replacing write keeps the mode of the file it replaces, so a first one is made 0600.
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The open fails when the file already exists, and that is no error here: the file then keeps
    // its mode.
    if (fd >= 0) {
        ::close(fd);
    }
    return HXWriteFileReplacing(
        m_file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string DefaultPluginProbeCacheFile() {
    std::string folder;
    // Only an absolute path is accepted, so an empty or relative value falls through to HOME.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        folder = cache;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        folder = std::string(home) + "/.cache";
    } else {
        return {};
    }
    return folder + "/Halvex/Mirastel/plugin-probe";
}
