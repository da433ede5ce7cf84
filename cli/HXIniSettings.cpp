/*
 * Keeps settings in a text file with no cache in memory: a read parses the whole file through Load
 * and takes the first line that matches, while a write loads the lines, changes or adds one and
 * lets Store replace the file. Each line keeps its raw text beside the parsed section and key, so
 * comments, blank lines and other entries survive a rewrite as they stood. Escapes are applied
 * when a line is built and undone when it is parsed, so lookups compare plain names.
 */
#include "HXIniSettings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "HXTempFile.h"

namespace {

// Spelled out as ASCII ranges so that the locale cannot change which characters go unescaped into
// the file.
bool PlainKeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A trailing '\r' goes too, because getline leaves it on lines that end in CR LF. The result
// points into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// write may accept just part of the data, so the loop drops what was taken and goes on; a call
// interrupted by a signal is repeated.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

HXIniSettings::HXIniSettings(std::filesystem::path file) : m_file(std::move(file)) {}

std::filesystem::path HXIniSettings::DefaultPath() {
    return HXSettingsFilePath();
}

// Works byte by byte: "My key/1" becomes "My%20key\1". Since '\' stands for a slash, a real
// backslash takes the last branch and becomes %5C.
std::string HXIniSettings::EscapeKey(std::string_view key) {
    std::string escaped;
    for (const char c : key) {
        if (PlainKeyCharacter(c)) {
            escaped += c;
        } else if (c == '/') {
            escaped += '\\';
        } else {
            char buffer[4];
            // The cast keeps a negative char from being widened to eight hex digits; the buffer
            // holds exactly '%', two digits and the terminator.
            std::snprintf(buffer, sizeof buffer, "%%%02X", static_cast<unsigned char>(c));
            escaped += buffer;
        }
    }
    return escaped;
}

std::string HXIniSettings::UnescapeKey(std::string_view key) {
    std::string plain;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // "%41" gives 4 * 16 + 1 = 65, 'A'. A '%' without two hex digits after it is kept as text.
        if (key[i] == '%' && i + 2 < key.size() && HexDigit(key[i + 1]) >= 0 &&
            HexDigit(key[i + 2]) >= 0) {
            plain += static_cast<char>(HexDigit(key[i + 1]) * 16 + HexDigit(key[i + 2]));
            i += 2;
        } else if (key[i] == '\\') {
            plain += '/';
        } else {
            plain += key[i];
        }
    }
    return plain;
}

std::string HXIniSettings::EscapeValue(std::string_view value) {
    // UnescapeValue trims its input, so outer spaces survive only inside quotes. Tabs need none,
    // being written as \t.
    bool quote = !value.empty() && (value.front() == ' ' || value.back() == ' ');
    std::string body;
    for (const char c : value) {
        switch (c) {
        case '\\':
            body += "\\\\";
            break;
        case '"':
            body += "\\\"";
            break;
        case '\n':
            body += "\\n";
            break;
        case '\r':
            body += "\\r";
            break;
        case '\t':
            body += "\\t";
            break;
        case ';':
        case ',':
        case '=':
            quote = true;
            body += c;
            break;
        default:
            body += c;
            break;
        }
    }
    // The editor's settings store marks typed values with a leading '@' and doubles a '@' that
    // is text; doing the same keeps the one file readable by both.
    if (!value.empty() && value.front() == '@') {
        // Done before the quotes are put around the body, so "@a,b" is stored as "@@a,b" within
        // quotes.
        body.insert(0, 1, '@');
    }
    return quote ? "\"" + body + "\"" : body;
}

std::string HXIniSettings::UnescapeValue(std::string_view value) {
    value = Trim(value);
    std::string plain;
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        // Taking the next character here lets \" yield a quote instead of being dropped by the
        // test above. A lone backslash at the end stays as text.
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            switch (next) {
            case 'n':
                plain += '\n';
                break;
            case 'r':
                plain += '\r';
                break;
            case 't':
                plain += '\t';
                break;
            default:
                plain += next;
                break;
            }
            continue;
        }
        plain += c;
    }
    // Undoes the doubling of EscapeValue; a single leading '@' marks a typed value and is returned
    // untouched.
    if (plain.starts_with("@@")) {
        plain.erase(0, 1);
    }
    return plain;
}

// A file that cannot be opened gives no lines, so reads fall back and a write starts a new file.
// Lines ahead of the first header count as "General".
std::vector<HXIniSettings::Line> HXIniSettings::Load() const {
    std::vector<Line> lines;
    std::ifstream in(m_file);
    std::string text;
    std::string section = "General";
    while (std::getline(in, text)) {
        Line line{section, {}, text};
        const std::string_view trimmed = Trim(text);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            section = UnescapeKey(trimmed.substr(1, trimmed.size() - 2));
            line.section = section;
        } else if (!trimmed.empty() && trimmed.front() != ';' && trimmed.front() != '#') {
            // The first '=' ends the key; EscapeKey writes one inside a key as %3D, so it cannot
            // be mistaken for the separator.
            const std::size_t equals = trimmed.find('=');
            if (equals != std::string_view::npos) {
                line.key = UnescapeKey(Trim(trimmed.substr(0, equals)));
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool HXIniSettings::Find(std::string_view section, std::string_view key, std::string& value) const {
    for (const Line& line : Load()) {
        if (!line.key.empty() && line.section == section && line.key == key) {
            // Load sets a key only on lines with '=', so this search cannot fail once the key is
            // known to be non-empty.
            const std::size_t equals = line.text.find('=');
            value = UnescapeValue(std::string_view(line.text).substr(equals + 1));
            return true;
        }
    }
    return false;
}

bool HXIniSettings::Store(const std::vector<Line>& lines) const {
    if (m_file.empty()) {
        return false;
    }
    std::error_code error;
    // The result is not tested here: a directory that is still missing shows when the temporary
    // file cannot be created, and rename sets `error` afresh.
    std::filesystem::create_directories(m_file.parent_path(), error);
    HXTempFile temporary = HXTempFile::CreateBeside(m_file, "conf");
    if (!temporary.IsValid()) {
        return false;
    }
    std::string data;
    for (const Line& line : lines) {
        data += line.text;
        data += '\n';
    }
    // The data must reach the disk before the rename, or a crash could leave the real name on an
    // incomplete file.
    if (!WriteAll(temporary.Descriptor(), data) || ::fsync(temporary.Descriptor()) != 0) {
        return false;
    }
    temporary.CloseDescriptor();
    // The file is replaced in one step, so a reader never sees half of it.
    std::filesystem::rename(temporary.Path(), m_file, error);
    if (error) {
        return false;
    }
    temporary.Release();
    return true;
}

int HXIniSettings::ReadInt(std::string_view section, std::string_view key, int fallback) const {
    std::string value;
    if (!Find(section, key, value)) {
        return fallback;
    }
    int number = 0;
    const char* end = value.data() + value.size();
    const auto [last, failure] = std::from_chars(value.data(), end, number);
    // The whole value has to be a number in int range: "12px", an empty value or an overflow gives
    // the fallback.
    return failure == std::errc() && last == end ? number : fallback;
}

std::string HXIniSettings::ReadString(std::string_view section, std::string_view key,
                                      std::string_view fallback) const {
    std::string value;
    return Find(section, key, value) ? value : std::string(fallback);
}

bool HXIniSettings::WriteInt(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool HXIniSettings::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) {
    std::vector<Line> lines = Load();
    const std::string text = EscapeKey(key) + "=" + EscapeValue(value);
    // lines.size() means that no line of the section was found yet.
    std::size_t lastOfSection = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].section != section) {
            continue;
        }
        if (lines[i].key == key) {
            lines[i].text = text;
            return Store(lines);
        }
        // Remembers the last line with text, the header included, so a new key goes ahead of the
        // blank lines that end the section. With the header at 4, keys at 5 and 6 and a blank at
        // 7, it is inserted at 7.
        if (!Trim(lines[i].text).empty()) {
            lastOfSection = i;
        }
    }
    Line line{std::string(section), std::string(key), text};
    if (lastOfSection == lines.size()) {
        if (!lines.empty() && !Trim(lines.back().text).empty()) {
            lines.push_back({std::string(section), {}, ""});
        }
        lines.push_back({std::string(section), {}, "[" + EscapeKey(section) + "]"});
        lines.push_back(std::move(line));
    } else {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastOfSection) + 1,
                     std::move(line));
    }
    return Store(lines);
}
