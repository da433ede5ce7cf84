// The settings store of the editor and the command-line tool: one INI file
// ($XDG_CONFIG_HOME/Halvex/Mirastel.conf) in the layout the editor's settings library writes
// (sections in brackets, key=value lines, names with %XX escapes, values quoted when they
// must be).
//
// The file is read once and its lines kept; a lookup reads it again only when another writer
// has replaced it since (its identity and time stamps changed). Only a regular file of at most
// kMaxFileBytes is read: anything else (a device, a FIFO, a huge file) is reported once
// through the warning and every value reads as its default, and writes refuse to replace it.
// A write takes in what other writers stored, changes one line and replaces the file in one
// step. Safe to use from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HXSettings.h"

class HXIniSettings : public HXSettings {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
    using Warning = std::function<void(const std::string& text)>;

    // warning null: the text goes to stderr.
    explicit HXIniSettings(std::filesystem::path file = DefaultPath(), Warning warning = {});

    // $XDG_CONFIG_HOME/Halvex/Mirastel.conf, $HOME/.config/... when XDG_CONFIG_HOME is unset
    // or not absolute; empty when neither can be found.
    static std::filesystem::path DefaultPath();

    // Sections and keys must be non-empty UTF-8 without '/' or '\', which the layout uses to
    // nest groups; others are never stored and always read as their default.
    int ReadInt(std::string_view section, std::string_view key, int fallback) const override;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const override;
    bool WriteInt(std::string_view section, std::string_view key, int value) override;
    // Refuses a value that is not UTF-8 or holds control characters other than tab and line
    // ends: the file could not give it back unchanged to both programs.
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;

    const std::filesystem::path& GetPath() const { return m_file; }
    // How many times the file's content has been read.
    int FileReads() const;

    // The escapes of keys and section names, and of values.
    static std::string EscapeKey(std::string_view key);
    static std::string UnescapeKey(std::string_view key);
    static std::string EscapeValue(std::string_view value);
    static std::string UnescapeValue(std::string_view value);

private:
    struct Line {
        std::string section; // the section the line belongs to (unescaped)
        std::string key;     // unescaped; empty for headers, comments and blank lines
        std::string text;    // the line as it stands in the file
    };
    // What tells one version of the file from another without reading it.
    struct Identity {
        uintmax_t device = 0;
        uintmax_t inode = 0;
        intmax_t size = -1; // -1: no file
        int64_t modified = 0;
        int64_t changed = 0;
        bool operator==(const Identity&) const = default;
    };
    static Identity IdentityOf(const struct stat& info);

    // The lines as the file now holds them; false when the file is refused.
    bool RefreshLocked() const;
    bool LoadLocked() const;
    void RefuseLocked(std::string_view why) const;
    bool Find(std::string_view section, std::string_view key, std::string& value) const;
    bool StoreLocked(const std::vector<Line>& lines) const;

    std::filesystem::path m_file;
    Warning m_warning;
    mutable std::mutex m_mutex;
    mutable std::vector<Line> m_lines;
    mutable std::optional<Identity> m_seen;
    mutable bool m_refused = false;
    mutable bool m_warned = false;
    mutable int m_reads = 0;
};
