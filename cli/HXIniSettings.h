// The settings store of the command-line tool: the editor's INI file
// ($XDG_CONFIG_HOME/Halvex/Mirastel.conf), read on every use and rewritten at once, in the
// layout the editor's settings library writes (sections in brackets, key=value lines, keys
// with %XX escapes, values quoted when they must be).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "HXSettings.h"

class HXIniSettings : public HXSettings {
public:
    explicit HXIniSettings(std::filesystem::path file);

    // $XDG_CONFIG_HOME/Halvex/Mirastel.conf, $HOME/.config/... when XDG_CONFIG_HOME is unset
    // or not absolute; empty when neither can be found.
    static std::filesystem::path DefaultPath();

    int ReadInt(std::string_view section, std::string_view key, int fallback) const override;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const override;
    bool WriteInt(std::string_view section, std::string_view key, int value) override;
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;

    const std::filesystem::path& GetPath() const { return m_file; }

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

    bool Find(std::string_view section, std::string_view key, std::string& value) const;
    std::vector<Line> Load() const;
    bool Store(const std::vector<Line>& lines) const;

    std::filesystem::path m_file;
};
