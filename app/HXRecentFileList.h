// The four most recent files, newest first, kept in "Recent File List"/"File1".."File4".
#pragma once

#include <QString>
#include <QStringList>

class HXSettings;

class HXRecentFileList {
public:
    static constexpr int kSize = 4;

    explicit HXRecentFileList(HXSettings& settings) : m_settings(settings) {}

    QStringList Files() const;
    // Moves or adds the file to the top; the oldest falls off.
    void Add(const QString& path);
    void Remove(const QString& path);
    // The newest entry as the start dialog shows it: relative to the current folder when it
    // lies below it, else the full name; empty without one.
    QString DisplayName() const;

private:
    void Store(const QStringList& files);

    HXSettings& m_settings;
};
