/*
 * Writes the desktop entry, MIME packages and default-handler lines that let a desktop start the
 * program for its file types. Register drives it: it filters the extensions, finds or makes a MIME
 * type for each, writes the desktop entry from that list and last calls SetDefaults to edit
 * mimeapps.list. Register ignores the results of WriteIfChanged, so one failed write does not keep
 * the later ones from being tried.
 */
#include "HXShellRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QSet>

#include <utility>

namespace {

QString Home() {
    return QDir::homePath();
}

// An unset, empty or relative value gives the fallback; the XDG base directory rules call for
// absolute paths.
QString XdgFolder(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : fallback;
}

// The program quoted for an Exec line.
QString Quoted(const QString& program) {
    QString escaped = program;
    // Backslashes must go first: done later, this step would also double the backslashes that the
    // other three replacements add.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    escaped.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The extension goes into a file name, a glob and a MIME type without further escaping, so only 1
// to 16 letters or digits pass: "mp4" does, "tar.gz" and the empty string do not.
bool ValidExtension(const QString& extension) {
    if (extension.isEmpty() || extension.size() > 16) {
        return false;
    }
    for (const QChar c : extension) {
        if (!c.isLetterOrNumber()) {
            return false;
        }
    }
    return true;
}

} // namespace

HXShellRegistration::HXShellRegistration(QString program, QString dataHome, QString configHome)
    : m_program(std::move(program)), m_dataHome(std::move(dataHome)),
      m_configHome(std::move(configHome)) {}

QString HXShellRegistration::DefaultDataHome() {
    return XdgFolder("XDG_DATA_HOME", Home() + QStringLiteral("/.local/share"));
}

QString HXShellRegistration::DefaultConfigHome() {
    return XdgFolder("XDG_CONFIG_HOME", Home() + QStringLiteral("/.config"));
}

QList<HXFileTypeRecord> HXShellRegistration::BuildTypes() {
    return {{QStringLiteral("bmp"), QStringLiteral("Windows Bitmap")},
            {QStringLiteral("tga"), QStringLiteral("Truevision TARGA")},
            {QStringLiteral("pcx"), QStringLiteral("ZSoft Paintbrush")}};
}

QString HXShellRegistration::DesktopEntryPath() const {
    return m_dataHome + QStringLiteral("/applications/mirastel.desktop");
}

QString HXShellRegistration::MimeTypeOf(const QString& extension, bool& known) {
    static const QMimeDatabase database;
    // MatchExtension looks at the name alone, so the made-up file "x.bmp" need not exist. An
    // unmatched name yields the default type, which counts as unknown; an unknown extension "ABC"
    // gives application/x-mirastel-abc.
    const QMimeType type =
        database.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    known = type.isValid() && !type.isDefault();
    return known ? type.name() : QStringLiteral("application/x-mirastel-") + extension.toLower();
}

QString HXShellRegistration::DesktopEntry(const QStringList& mimeTypes) const {
    const QString program = Quoted(m_program);
    QString entry;
    entry += QStringLiteral("[Desktop Entry]\n");
    entry += QStringLiteral("Type=Application\n");
    entry += QStringLiteral("Name=Mirastel\n");
    entry += QStringLiteral("GenericName=Video Editor\n");
    entry += QStringLiteral("Comment=Edit video, animation and still images with their sound\n");
    entry += QStringLiteral("Exec=%1 %F\n").arg(program);
    entry += QStringLiteral("Icon=video-x-generic\n");
    entry += QStringLiteral("Terminal=false\n");
    entry += QStringLiteral("Categories=AudioVideo;Video;AudioVideoEditing;\n");
    // join puts separators only between the types, so the format adds the closing one: a/b and c/d
    // give "MimeType=a/b;c/d;".
    entry += QStringLiteral("MimeType=%1;\n").arg(mimeTypes.join(QLatin1Char(';')));
    entry += QStringLiteral("Actions=open;edit;build;\n");
    const struct {
        const char* verb;
        const char* name;
    } kVerbs[] = {{"open", "Open"}, {"edit", "Edit"}, {"build", "Build"}};
    for (const auto& verb : kVerbs) {
        // The three values are substituted in one pass, and %F stays as it is, since arg replaces
        // only numbered markers; the desktop puts the chosen files there.
        entry += QStringLiteral("\n[Desktop Action %1]\nName=%2\nExec=%3 --%1 %F\n")
                     .arg(QLatin1String(verb.verb), QLatin1String(verb.name), program);
    }
    return entry;
}

bool HXShellRegistration::WriteIfChanged(const QString& path, const QByteArray& content) const {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) {
        return true;
    }
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    // QSaveFile writes to a temporary file that replaces the target only in commit, so a failed
    // write leaves the old file whole; commit also reports errors from write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(content);
    return file.commit();
}

QStringList HXShellRegistration::Register(const QList<HXFileTypeRecord>& importTypes) {
    QStringList mimeTypes;
    QStringList openTypes;
    QSet<QString> seen;
    QList<HXFileTypeRecord> all = importTypes;
    // The caller's types come first, so for an extension in both lists theirs is kept and the
    // built-in one is skipped as seen.
    all += BuildTypes();
    for (const HXFileTypeRecord& type : all) {
        if (!ValidExtension(type.extension) || seen.contains(type.extension.toLower())) {
            continue;
        }
        seen.insert(type.extension.toLower());
        bool known = false;
        const QString mime = MimeTypeOf(type.extension, known);
        if (!known) {
            QString description = type.description.toHtmlEscaped();
            const QByteArray package =
                QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                    "  <mime-type type=\"%1\">\n"
                    "    <comment>%2</comment>\n"
                    "    <glob pattern=\"*.%3\"/>\n"
                    "  </mime-type>\n"
                    "</mime-info>\n")
                    .arg(mime, description, type.extension.toLower())
                    .toUtf8();
            WriteIfChanged(
                m_dataHome +
                    QStringLiteral("/mime/packages/mirastel-%1.xml").arg(type.extension.toLower()),
                package);
        }
        mimeTypes << mime;
        openTypes << mime;
    }
    // Different extensions can share a MIME type, for example jpg and jpeg, and the desktop entry
    // names it once. openTypes keeps its repeats, which SetDefaults drops.
    mimeTypes.removeDuplicates();
    WriteIfChanged(DesktopEntryPath(), DesktopEntry(mimeTypes).toUtf8());
    SetDefaults(openTypes);
    return mimeTypes;
}

// Adds this program as the default of types without one in the user's mimeapps.list or in
// the system's cache of handlers; never replaces another program's default.
void HXShellRegistration::SetDefaults(const QStringList& openTypes) const {
    QSet<QString> handled;
    const QStringList caches = {QStringLiteral("/usr/share/applications/mimeinfo.cache"),
                                m_dataHome + QStringLiteral("/applications/mimeinfo.cache")};
    for (const QString& cache : caches) {
        QFile file(cache);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // The text before the equals sign is the MIME type; a section header has no equals
            // sign and is passed over.
            if (equals > 0) {
                handled.insert(line.left(equals));
            }
        }
    }
    const QString path = m_configHome + QStringLiteral("/mimeapps.list");
    QStringList lines;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.readAll());
        lines = text.split(QLatin1Char('\n'));
        // A final newline leaves an empty last element. It is removed because the write at the end
        // adds a newline again, which would otherwise grow the file by a blank line.
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
    }
    file.close();
    // Index of the [Default Applications] header, or -1 when there is none; the insertion below
    // counts from it.
    qsizetype section = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line == QStringLiteral("[Default Applications]")) {
            section = i;
        } else if (section >= 0 && line.startsWith(QLatin1Char('['))) {
            break;
        } else if (section >= 0) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0) {
                handled.insert(line.left(equals));
            }
        }
    }
    QStringList added;
    for (const QString& type : openTypes) {
        if (!handled.contains(type)) {
            added << type + QStringLiteral("=mirastel.desktop");
            // Marked at once, so a type repeated in openTypes is added only once.
            handled.insert(type);
        }
    }
    if (added.isEmpty()) {
        return;
    }
    if (section < 0) {
        if (!lines.isEmpty()) {
            lines << QString();
        }
        lines << QStringLiteral("[Default Applications]");
        section = lines.size() - 1;
    }
    for (qsizetype i = 0; i < added.size(); ++i) {
        // New lines go right under the header in their own order: with the header at index 4, two
        // entries land at 5 and 6.
        lines.insert(section + 1 + i, added[i]);
    }
    WriteIfChanged(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}
