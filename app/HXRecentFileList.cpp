/*
 * Keeps the recent-file list directly in the settings, with no copy in memory: each operation
 * reads the slots through Files(), and changes are written back through Store().
 */
#include "HXRecentFileList.h"

#include <QDir>
#include <QFileInfo>

#include "HXSettings.h"

namespace {
constexpr std::string_view kSection = "Recent File List";

std::string Key(int i) {
    // Slots count from 0 in the code and from 1 in the settings: Key(0) is "File1".
    return "File" + std::to_string(i + 1);
}
} // namespace

QStringList HXRecentFileList::Files() const {
    QStringList files;
    for (int i = 0; i < kSize; ++i) {
        const std::string file = m_settings.ReadString(kSection, Key(i), "");
        if (!file.empty()) {
            files << QString::fromStdString(file);
        }
    }
    return files;
}

void HXRecentFileList::Store(const QStringList& files) {
    // Writes all slots, including those past the end of the list, so that a shortened list leaves
    // no old name behind.
    for (int i = 0; i < kSize; ++i) {
        m_settings.WriteString(kSection, Key(i), i < files.size() ? files[i].toStdString() : "");
    }
}

void HXRecentFileList::Add(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList files = Files();
    // Removing the path first prevents a duplicate: adding A to B, A, C gives A, B, C.
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > kSize) {
        files.removeLast();
    }
    Store(files);
}

void HXRecentFileList::Remove(const QString& path) {
    QStringList files = Files();
    // The comparison is textual, so the path must be spelled as Files() returns it. Without a
    // match nothing is written.
    if (files.removeAll(path) > 0) {
        Store(files);
    }
}

QString HXRecentFileList::DisplayName() const {
    const QStringList files = Files();
    if (files.isEmpty()) {
        return {};
    }
    const QString relative = QDir::current().relativeFilePath(files.front());
    return relative.startsWith(QStringLiteral("..")) ? files.front() : relative;
}
