// What describing each plug-in library in a child process showed, kept per user so that a
// library is described there only when it is new or has changed. A library is known by its
// path, size and modification time: a verdict recorded for another size or time is no verdict.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

enum class HXPluginVerdict { Described, Crashed, Hung };

struct HXPluginStamp {
    std::string path;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
};

// The stamp of the file at path as it is now; nothing when it cannot be read.
std::optional<HXPluginStamp> PluginStampOf(const std::string& path);

class HXPluginProbeCache {
public:
    // Reads file when it exists; a damaged or foreign line is ignored.
    explicit HXPluginProbeCache(std::string file);

    std::optional<HXPluginVerdict> Find(const HXPluginStamp& stamp) const;
    void Set(const HXPluginStamp& stamp, HXPluginVerdict verdict);
    // Writes the verdicts of the libraries that still exist, readable by the user alone, through
    // a temporary that replaces the file only once it is whole. False when it could not.
    bool Save() const;

private:
    struct Entry {
        uint64_t size = 0;
        int64_t modifiedNs = 0;
        HXPluginVerdict verdict = HXPluginVerdict::Described;
    };

    std::string m_file;
    std::map<std::string, Entry> m_entries;
};

// $XDG_CACHE_HOME/Halvex/Mirastel/plugin-probe, or ~/.cache/... when the variable is unset;
// empty when neither is known.
std::string DefaultPluginProbeCacheFile();
