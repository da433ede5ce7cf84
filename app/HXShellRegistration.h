// Makes the program known to the desktop: a mirastel.desktop entry under
// $XDG_DATA_HOME/applications with the actions open, edit and build and the MIME types of the
// registered extensions, a shared-mime-info package for extensions the system has no type
// for, and the program as default handler of types nobody handles yet. Files are written
// only when their content changes; a damaged or unwritable file never stops start-up.
#pragma once

#include <QString>
#include <QStringList>

struct HXFileTypeRecord {
    QString extension; // without its dot
    QString description;
};

class HXShellRegistration {
public:
    // dataHome: $XDG_DATA_HOME (or ~/.local/share); configHome for mimeapps.list.
    HXShellRegistration(QString program, QString dataHome, QString configHome);

    static QString DefaultDataHome();
    static QString DefaultConfigHome();

    // The still-image types that can be built into a movie: registered with "build" only.
    static QList<HXFileTypeRecord> BuildTypes();

    // Writes what changed; the MIME types it registered.
    QStringList Register(const QList<HXFileTypeRecord>& importTypes);

    QString DesktopEntryPath() const;
    QString DesktopEntry(const QStringList& mimeTypes) const;
    // The MIME type of an extension: the system's, or ours when it has none.
    static QString MimeTypeOf(const QString& extension, bool& known);

private:
    bool WriteIfChanged(const QString& path, const QByteArray& content) const;
    void SetDefaults(const QStringList& openTypes) const;

    QString m_program;
    QString m_dataHome;
    QString m_configHome;
};
