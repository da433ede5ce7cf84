/*
 * Holds settings as text in a map under one mutex and writes nothing to disk. Integers pass
 * through the string methods, which do the locking; the integer methods must not lock as well.
 */
#include "HXMemorySettings.h"

#include <charconv>

int HXMemorySettings::ReadInt(std::string_view section, std::string_view key, int fallback) const {
    const std::string text = ReadString(section, key, {});
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // A missing key arrives as empty text and gives the fallback, as do trailing characters
    // ("12px") and numbers outside int.
    if (text.empty() || error != std::errc{} || ptr != end) {
        return fallback;
    }
    return value;
}

std::string HXMemorySettings::ReadString(std::string_view section, std::string_view key,
                                         std::string_view fallback) const {
    std::lock_guard guard(m_mutex);
    const auto found = m_values.find(Key(section, key));
    return found != m_values.end() ? found->second : std::string(fallback);
}

bool HXMemorySettings::WriteInt(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool HXMemorySettings::WriteString(std::string_view section, std::string_view key,
                                   std::string_view value) {
    if (section.empty() || key.empty()) {
        return false;
    }
    std::lock_guard guard(m_mutex);
    // Adds the pair or replaces its earlier text.
    m_values[Key(section, key)] = std::string(value);
    return true;
}

bool HXMemorySettings::Contains(std::string_view section, std::string_view key) const {
    // Tells a stored empty string from a missing key, which ReadInt treats alike.
    std::lock_guard guard(m_mutex);
    return m_values.find(Key(section, key)) != m_values.end();
}

void HXMemorySettings::Clear() {
    std::lock_guard guard(m_mutex);
    m_values.clear();
}
