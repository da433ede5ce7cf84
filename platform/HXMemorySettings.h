// Settings held in memory, for tests and for runs without a settings file. Values keep the
// form they were written in; an integer read of a string value parses it, as an INI-backed
// store would.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "HXSettings.h"

class HXMemorySettings : public HXSettings {
public:
    int ReadInt(std::string_view section, std::string_view key, int fallback) const override;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const override;
    bool WriteInt(std::string_view section, std::string_view key, int value) override;
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;

    bool Contains(std::string_view section, std::string_view key) const;
    void Clear();

private:
    using Key = std::pair<std::string, std::string>;
    mutable std::mutex m_mutex;
    std::map<Key, std::string, std::less<>> m_values;
};
