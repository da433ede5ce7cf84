// The settings store: integer and string values by section and key. Values are read with
// their default on every use and written at once, so every reader sees the latest value.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class HXSettings {
public:
    virtual ~HXSettings() = default;
    virtual int ReadInt(std::string_view section, std::string_view key, int fallback) const = 0;
    virtual std::string ReadString(std::string_view section, std::string_view key,
                                   std::string_view fallback) const = 0;
    // True when the value was stored.
    virtual bool WriteInt(std::string_view section, std::string_view key, int value) = 0;
    virtual bool WriteString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
};

// The settings file the editor and the command-line tool share:
// $XDG_CONFIG_HOME/Halvex/Mirastel.conf, or ~/.config/Halvex/Mirastel.conf; empty when neither
// gives an absolute folder.
std::filesystem::path HXSettingsFilePath();
