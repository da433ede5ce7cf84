/*
 * Reads and writes single values of an INI file, with a QSettings object that lives for one call.
 * SettingsKey joins section and key into one Qt key or refuses them; a refused name or an empty
 * path ends in the fallback when reading and in false when writing. ReadInt builds on ReadString,
 * and both writers end in Write. Wherever a QSettings is opened, an HXQtSettingsAccess must be
 * created first, so that it outlives the QSettings.
 */
#include "HXQtSettings.h"

#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <charconv>
#include <optional>
#include <utility>

#include "HXQtSettingsAccess.h"

namespace {

// The text as a QString, when it is valid UTF-8 (the decoder would replace what is not).
std::optional<QString> FromUtf8(std::string_view text) {
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    QString decoded = QString::fromUtf8(bytes);
    // Encoding back shows whether anything was replaced: a lone byte 0xFF returns as the three
    // bytes EF BF BD and so differs.
    if (decoded.toUtf8() != bytes) {
        return std::nullopt;
    }
    return decoded;
}

std::optional<QString> SettingsName(std::string_view name) {
    // Without this check, section "A/B" with key "C" and section "A" with key "B/C" would name the
    // same value.
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    return FromUtf8(name);
}

bool StorableText(std::string_view value) {
    for (const char c : value) {
        // Where char is signed, the bytes of non-ASCII UTF-8 are negative and would count as below
        // 0x20 without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

// The full key of a value, "section/key".
std::optional<QString> SettingsKey(std::string_view section, std::string_view key) {
    const std::optional<QString> group = SettingsName(section);
    const std::optional<QString> name = SettingsName(key);
    if (!group || !name) {
        return std::nullopt;
    }
    return *group + QLatin1Char('/') + *name;
}

QString FileName(const std::filesystem::path& file) {
    return QFile::decodeName(file.c_str());
}

} // namespace

HXQtSettings::HXQtSettings(std::filesystem::path file) : m_file(std::move(file)) {}

std::filesystem::path HXQtSettings::DefaultPath() {
    return HXSettingsFilePath();
}

int HXQtSettings::ReadInt(std::string_view section, std::string_view key, int fallback) const {
    // Parsed here rather than by QVariant, so that exactly the text the command-line tool
    // takes for a number is one (no sign, blanks or other bases).
    const std::string text = ReadString(section, key, {});
    int value = 0;
    const char* end = text.data() + text.size();
    // The number must use up the whole text: "12x" stops before the x and gives the fallback, as
    // does 3000000000, which overflows a 32-bit int. A leading minus is read, a plus is not.
    const auto [last, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc{} || last != end) {
        return fallback;
    }
    return value;
}

std::string HXQtSettings::ReadString(std::string_view section, std::string_view key,
                                     std::string_view fallback) const {
    const std::optional<QString> name = SettingsKey(section, key);
    if (m_file.empty() || !name) {
        return std::string(fallback);
    }
    QVariant value;
    {
        // The inner block ends both objects as soon as the value is fetched. The QSettings goes
        // first; then the access object records the file version that Qt has now seen.
        const HXQtSettingsAccess access(m_file);
        const QSettings settings(FileName(m_file), QSettings::IniFormat);
        value = settings.value(*name);
    }
    // Only a missing value is invalid; a stored empty text is returned as it is.
    if (!value.isValid()) {
        return std::string(fallback);
    }
    // An unquoted comma in a value edited by hand makes a list of it; the text is wanted.
    if (value.typeId() == QMetaType::QStringList) {
        // A value written as a,b comes back as "a, b", whatever the spacing in the file was.
        return value.toStringList().join(QLatin1String(", ")).toStdString();
    }
    return value.toString().toStdString();
}

bool HXQtSettings::WriteInt(std::string_view section, std::string_view key, int value) {
    return Write(section, key, QVariant(value));
}

bool HXQtSettings::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    const std::optional<QString> text = FromUtf8(value);
    if (!text || !StorableText(value)) {
        return false;
    }
    return Write(section, key, QVariant(*text));
}

bool HXQtSettings::Write(std::string_view section, std::string_view key, const QVariant& value) {
    const std::optional<QString> name = SettingsKey(section, key);
    if (m_file.empty() || !name) {
        return false;
    }
    // Declared before the QSettings and so destroyed after it: the file version is recorded once
    // Qt has finished with the file.
    const HXQtSettingsAccess access(m_file);
    QSettings settings(FileName(m_file), QSettings::IniFormat);
    settings.setValue(*name, value);
    // Writes the file now, so that the status below covers the write. Left to the destructor, a
    // failure would come too late to report.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
