// The settings store of the editor: QSettings on the INI file that the command-line tool
// reads and writes too ($XDG_CONFIG_HOME/Halvex/Mirastel.conf). Every read opens the file
// afresh, so a value another process wrote is seen at once; every write is synced before it
// reports success. Safe to use from any thread; uses of the file are serialised within the process.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "HXSettings.h"

class QVariant;

class HXQtSettings : public HXSettings {
public:
    explicit HXQtSettings(std::filesystem::path file = DefaultPath());

    // $XDG_CONFIG_HOME/Halvex/Mirastel.conf, or $HOME/.config/Halvex/Mirastel.conf when
    // XDG_CONFIG_HOME is unset or not absolute; empty when neither can be found.
    static std::filesystem::path DefaultPath();

    // Sections and keys must be non-empty UTF-8 without '/' or '\', which the INI layout
    // uses to nest groups; others are never stored and always read as their default.
    int ReadInt(std::string_view section, std::string_view key, int fallback) const override;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const override;
    bool WriteInt(std::string_view section, std::string_view key, int value) override;
    // Refuses a value that is not UTF-8 or holds control characters other than tab and line
    // ends: the file could not give it back unchanged to both readers.
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;

    const std::filesystem::path& GetPath() const { return m_file; }

private:
    bool Write(std::string_view section, std::string_view key, const QVariant& value);

    std::filesystem::path m_file;
};
