/*
 * Serves settings from a list of parsed lines that is brought up to date before use. A lookup goes
 * through Find to RefreshLocked, which compares the file's identity with the last one seen and
 * calls LoadLocked only when they differ. A write refreshes in the same way, edits a copy of the
 * lines and hands it to StoreLocked, which replaces the file first and the list in memory second.
 * Methods ending in Locked expect the caller to hold m_mutex. Comments, blank lines and lines
 * without '=' stay in the list as raw text, so a rewrite gives them back.
 */
#include "HXIniSettings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "HXReplacingFile.h"

namespace {

bool PlainKeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Returns -1 for anything but a hex digit, which UnescapeKey tests before it uses the value. Both
// letter cases are taken, although EscapeKey writes capitals.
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

// A '\r' is stripped at the end only: LoadLocked splits at '\n', so a CRLF file leaves one at the
// end of its lines. The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF), as the editor's settings library needs it to give the text back unchanged.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop below could
        // read past it.
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (next & 0x3Fu);
        }
        // Indexed by sequence length: the smallest code that needs that many bytes. C0 AF has
        // valid bit patterns but decodes to 0x2F, below 0x80, so it is refused as overlong.
        constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// An empty name has to be refused because an empty key in m_lines marks a line that holds no
// setting.
bool ValidName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && IsUtf8(name);
}

bool StorableText(std::string_view value) {
    for (const char c : value) {
        // Taken as unsigned so that the bytes of multi-byte characters, 0x80 and up, do not count
        // as control characters. Tab and line ends pass because EscapeValue writes them as
        // two-character escapes, which keeps a value on one line.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
            return false;
        }
    }
    return IsUtf8(value);
}

int64_t Nanoseconds(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Reads the whole of an open file, giving up past `limit` bytes.
bool ReadAll(int fd, std::uintmax_t limit, std::string& data) {
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        data.append(buffer, static_cast<std::size_t>(got));
        // LoadLocked checks the size before reading, so this second check catches a file that
        // grows meanwhile. The data can pass the limit by up to one buffer before the loop gives
        // up.
        if (data.size() > limit) {
            return false;
        }
    }
}

// A process's writes go one at a time, whichever store object makes them, so that no write
// is built on lines another thread is replacing.
std::mutex& WriteMutex() {
    static std::mutex mutex;
    return mutex;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // A write may take fewer bytes than offered, so the loop drops what was taken and goes on
        // with the rest until nothing is left.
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

HXIniSettings::HXIniSettings(std::filesystem::path file, Warning warning)
    : m_file(std::move(file)), m_warning(std::move(warning)) {}

std::filesystem::path HXIniSettings::DefaultPath() {
    return HXSettingsFilePath();
}

std::string HXIniSettings::EscapeKey(std::string_view key) {
    std::string escaped;
    for (const char c : key) {
        if (PlainKeyCharacter(c)) {
            escaped += c;
        } else if (c == '/') {
            escaped += '\\';
        } else {
            // Room for '%', two digits and the closing zero: a space becomes %20. The cast to
            // unsigned char keeps a byte such as 0xC3 at two digits where char is signed.
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", static_cast<unsigned char>(c));
            escaped += buffer;
        }
    }
    return escaped;
}

std::string HXIniSettings::UnescapeKey(std::string_view key) {
    std::string plain;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // A '%' that is not followed by two hex digits stands for itself: "a%20b" gives "a b",
        // while "50%" stays as it is.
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
    // Spaces at either end need quotes, or the Trim in UnescapeValue would take them off again.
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
        // Done before the quotes go on, so the added '@' lands inside them: the value @a,b is
        // stored as "@@a,b" with its quotes.
        body.insert(0, 1, '@');
    }
    return quote ? "\"" + body + "\"" : body;
}

std::string HXIniSettings::UnescapeValue(std::string_view value) {
    // Trimming comes before the quotes are dropped, so spaces inside them survive.
    value = Trim(value);
    std::string plain;
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        // An escaped quote is taken here and never reaches the test above. A backslash that ends
        // the value has nothing to escape and is kept as text.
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
    // Only one '@' is removed, the one EscapeValue added: "@@@x" gives back "@@x". A single
    // leading '@' is left alone.
    if (plain.starts_with("@@")) {
        plain.erase(0, 1);
    }
    return plain;
}

// The change time is kept beside the modification time because it moves even when a writer sets
// the modification time back.
HXIniSettings::Identity HXIniSettings::IdentityOf(const struct stat& info) {
    return {static_cast<uintmax_t>(info.st_dev), static_cast<uintmax_t>(info.st_ino),
            static_cast<intmax_t>(info.st_size), Nanoseconds(info.st_mtim),
            Nanoseconds(info.st_ctim)};
}

int HXIniSettings::FileReads() const {
    std::lock_guard lock(m_mutex);
    return m_reads;
}

void HXIniSettings::RefuseLocked(std::string_view why) const {
    // Dropping the lines keeps values of an earlier, accepted file from being served while the
    // present one is refused.
    m_lines.clear();
    m_refused = true;
    if (m_warned) {
        return;
    }
    m_warned = true;
    const std::string text = "The settings file " + m_file.string() + " " + std::string(why) +
                             "; the default settings are used.";
    if (m_warning) {
        // The callback runs with m_mutex held, so it must not call back into this store.
        m_warning(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

bool HXIniSettings::RefreshLocked() const {
    // Without a path there is nothing to read: lookups find no lines and fall back, and
    // StoreLocked refuses to write.
    if (m_file.empty()) {
        m_lines.clear();
        return true;
    }
    struct stat info {};
    Identity now;
    if (::stat(m_file.c_str(), &info) == 0) {
        now = IdentityOf(info);
    } else if (errno != ENOENT) {
        RefuseLocked("cannot be read");
        return false;
    }
    // An unchanged file gets the same answer as last time, so a refused one stays refused without
    // being opened again.
    if (m_seen && *m_seen == now) {
        return !m_refused;
    }
    // The identity is taken before the content is read. If the file is replaced in between, the
    // next call sees a different identity and loads again; recording it after the load could hide
    // that change.
    m_seen = now;
    m_refused = false;
    // Success with no lines, so that lookups use their defaults and a first write can create the
    // file.
    if (now.size < 0) {
        m_lines.clear();
        return true;
    }
    return LoadLocked();
}

bool HXIniSettings::LoadLocked() const {
    // Not blocking: a FIFO in the file's place must not hang the program.
    const int fd = ::open(m_file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        RefuseLocked("cannot be read");
        return false;
    }
    struct stat info {};
    std::string data;
    bool read = false;
    // The open descriptor is examined rather than the path, so the checks apply to the very file
    // that is read, even if the path was replaced after the stat in RefreshLocked.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        RefuseLocked("is not a regular file");
    } else if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) {
        RefuseLocked("is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB");
    } else if (!ReadAll(fd, kMaxFileBytes, data)) {
        RefuseLocked("cannot be read whole");
    } else {
        read = true;
    }
    ::close(fd);
    if (!read) {
        return false;
    }
    ++m_reads;
    m_lines.clear();
    // Settings that stand before the first header belong to this section.
    std::string section = "General";
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        if (end == std::string::npos) {
            end = data.size();
        }
        std::string text = data.substr(start, end - start);
        start = end + 1;
        Line line{section, {}, text};
        const std::string_view trimmed = Trim(text);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            section = UnescapeKey(trimmed.substr(1, trimmed.size() - 2));
            line.section = section;
        } else if (!trimmed.empty() && trimmed.front() != ';' && trimmed.front() != '#') {
            // Only the first '=' divides a line; later ones belong to the value. A line without
            // one keeps an empty key, so no lookup matches it, but its text is still written back.
            const std::size_t equals = trimmed.find('=');
            if (equals != std::string_view::npos) {
                line.key = UnescapeKey(Trim(trimmed.substr(0, equals)));
            }
        }
        m_lines.push_back(std::move(line));
    }
    return true;
}

bool HXIniSettings::Find(std::string_view section, std::string_view key, std::string& value) const {
    if (!ValidName(section) || !ValidName(key)) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (!RefreshLocked()) {
        return false;
    }
    // With duplicate keys the first one wins, and WriteString changes that same one.
    for (const Line& line : m_lines) {
        if (!line.key.empty() && line.section == section && line.key == key) {
            // A line with a key always has an '=', and the first is the divider, since a '='
            // within a key is written as %3D. The value is unescaped at each lookup because the
            // list keeps it as it stands in the file.
            const std::size_t equals = line.text.find('=');
            value = UnescapeValue(std::string_view(line.text).substr(equals + 1));
            return true;
        }
    }
    return false;
}

bool HXIniSettings::StoreLocked(const std::vector<Line>& lines) const {
    if (m_file.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    std::string data;
    for (const Line& line : lines) {
        data += line.text;
        data += '\n';
    }
    // The file is replaced in one step, so a reader never sees half of it; a link in its place
    // stays a link and the file it leads to is replaced, as a movie's save does. It stays the
    // user's alone.
    HXReplacingFile file;
    file.SetMode(0600);
    // The order matters: Commit is reached only after every byte was written, so a failed write
    // does not put a partial file in place.
    if (!file.Create(m_file.string(), "conf") || !WriteAll(file.Descriptor(), data) ||
        !file.Commit()) {
        return false;
    }
    // The list changes only after the file did. On the failures above it still matches the content
    // last read.
    m_lines = lines;
    // What this store wrote needs no reading back.
    struct stat info {};
    if (::stat(m_file.c_str(), &info) == 0) {
        m_seen = IdentityOf(info);
    } else {
        // With no identity on record the next refresh cannot match and reads the file again.
        m_seen.reset();
    }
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
    // The whole value must be a number within int's range: "-3" reads as -3, while "12px", "+5"
    // and an empty value give the fallback.
    return failure == std::errc() && last == end && !value.empty() ? number : fallback;
}

std::string HXIniSettings::ReadString(std::string_view section, std::string_view key,
                                      std::string_view fallback) const {
    std::string value;
    // A key stored with an empty value returns the empty string, not the fallback.
    return Find(section, key, value) ? value : std::string(fallback);
}

bool HXIniSettings::WriteInt(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool HXIniSettings::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) {
    if (!ValidName(section) || !ValidName(key) || !StorableText(value)) {
        return false;
    }
    // Taken before m_mutex and held until the file is replaced, so refresh, edit and store form
    // one step among the writers of this process. Keep this order of the two locks everywhere.
    std::lock_guard writing(WriteMutex());
    std::lock_guard lock(m_mutex);
    if (!RefreshLocked()) {
        return false;
    }
    // Edited as a copy, so that a failed store leaves m_lines untouched.
    std::vector<Line> lines = m_lines;
    const std::string text = EscapeKey(key) + "=" + EscapeValue(value);
    // The line count serves as "section not found", as no index can reach it.
    std::size_t lastOfSection = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].section != section) {
            continue;
        }
        if (lines[i].key == key) {
            lines[i].text = text;
            return StoreLocked(lines);
        }
        // Blank lines are passed over so that a new key joins its section's text and not the gap
        // after it. With [A], x=1, a blank line and [B], a new key for A goes in at index 2,
        // straight after x=1.
        if (!Trim(lines[i].text).empty()) {
            lastOfSection = i;
        }
    }
    Line line{std::string(section), std::string(key), text};
    if (lastOfSection == lines.size()) {
        // A new section is set off by one blank line, unless the file is empty or already ends in
        // one.
        if (!lines.empty() && !Trim(lines.back().text).empty()) {
            lines.push_back({std::string(section), {}, ""});
        }
        lines.push_back({std::string(section), {}, "[" + EscapeKey(section) + "]"});
        lines.push_back(std::move(line));
    } else {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastOfSection) + 1,
                     std::move(line));
    }
    return StoreLocked(lines);
}
