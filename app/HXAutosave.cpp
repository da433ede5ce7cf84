/*
 * Keeps a recovery project on disk for each watched document while it has unsaved changes. A timer
 * drives Tick, which compares change counts, collects the outcome of finished writes, removes
 * files that are no longer needed and calls Write once a document has rested. Write makes the text
 * on the calling thread and hands it to the document's own writer. SaveNow takes the same path but
 * waits for the result. Watch must come first for a document, and Forget must come before the
 * document is destroyed, because Tick goes through the stored pointers.
 */
#include "HXAutosave.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include "CMirastelDoc.h"
#include "HXProject.h"

namespace {

constexpr int kTickMs = 500;

// mirastel-PID-N.mrproj: the run that wrote it and the window's number in that run.
const QRegularExpression& FileNamePattern() {
    // The anchors keep foreign files out of the recovery list, and only the process number is
    // captured.
    static const QRegularExpression pattern(QStringLiteral("^mirastel-(\\d+)-\\d+\\.mrproj$"));
    return pattern;
}

// Signal 0 sends nothing and only tests whether the process exists; EPERM means it does but
// belongs to another user. Our own number counts as not running, so a file from an earlier run
// that had the same number is still found. Zero and negative numbers are excluded because kill
// would address process groups.
bool ProcessRuns(qint64 pid) {
    return pid > 0 && pid != ::getpid() &&
           (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

HXAutosave::HXAutosave(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)) {
    if (m_folder.isEmpty()) {
        return;
    }
    connect(&m_timer, &QTimer::timeout, this, &HXAutosave::Tick);
    m_timer.start(kTickMs);
}

QString HXAutosave::DefaultFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
        state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/Halvex/Mirastel/autosave");
}

QStringList HXAutosave::LeftBehind(const QString& folder) {
    QStringList found;
    if (folder.isEmpty()) {
        return found;
    }
    const QDir dir(folder);
    // By time and reversed, so the oldest file comes first.
    for (const QString& name :
         dir.entryList({QStringLiteral("*.mrproj")}, QDir::Files, QDir::Time | QDir::Reversed)) {
        const QRegularExpressionMatch match = FileNamePattern().match(name);
        if (match.hasMatch() && !ProcessRuns(match.captured(1).toLongLong())) {
            found << dir.filePath(name);
        }
    }
    return found;
}

void HXAutosave::Watch(CMirastelDoc& document) {
    if (m_folder.isEmpty() || m_watched.count(&document) != 0) {
        return;
    }
    Watched& watched = m_watched[&document];
    // Process 4321 names its first document's file mirastel-4321-1.mrproj. The serial only grows,
    // so a new window does not take over the name of a closed one.
    watched.file = QDir(m_folder).filePath(
        QStringLiteral("mirastel-%1-%2.mrproj").arg(::getpid()).arg(++m_serial));
    watched.seen = document.GetChangeCount();
    // The state at this moment counts as saved, so nothing is written until the change count
    // moves.
    watched.saved = watched.seen;
    watched.sinceChange.start();
}

void HXAutosave::Forget(const CMirastelDoc* document) {
    const auto found = m_watched.find(document);
    if (found == m_watched.end()) {
        return;
    }
    // Wait before removing: a write still under way could put the file back after it was deleted.
    found->second.writer.Wait();
    QFile::remove(found->second.file);
    m_watched.erase(found);
}

QString HXAutosave::FileOf(const CMirastelDoc* document) const {
    const auto found = m_watched.find(document);
    return found == m_watched.end() ? QString() : found->second.file;
}

bool HXAutosave::OperationRunning() {
    // Operations ask and show progress in modal dialogs and run under the wait cursor.
    return QApplication::activeModalWidget() != nullptr ||
           QApplication::overrideCursor() != nullptr;
}

void HXAutosave::Write(CMirastelDoc& document, Watched& watched) {
    HXProject project;
    std::string error;
    const uint64_t changes = document.GetChangeCount();
    // A history a project cannot hold keeps the last file that could be written.
    if (!document.MakeProject(false, project, error)) {
        // Marks this state as dealt with, or Tick would try the same impossible project again on
        // every round.
        watched.saved = changes;
        return;
    }
    std::string text = WriteProjectText(project, watched.file.toStdString());
    watched.saved = changes;
    // A change that was undone again can raise the count and still give the same text; the file is
    // then left as it is.
    if (watched.onDisk && text == watched.text) {
        return;
    }
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    watched.text = std::move(text);
    // True here means only that the write started. Its outcome comes from Wait, in a later Tick or
    // in SaveNow.
    watched.onDisk = watched.writer.Start(watched.file.toStdString(), watched.text);
}

void HXAutosave::Tick() {
    for (auto& [key, watched] : m_watched) {
        // The key is const so that Forget and FileOf can search with a const pointer; Watch was
        // given a document it may change.
        auto& document = const_cast<CMirastelDoc&>(*key);
        const uint64_t changes = document.GetChangeCount();
        if (changes != watched.seen) {
            watched.seen = changes;
            watched.sinceChange.restart();
        }
        if (watched.writer.Busy()) {
            continue;
        }
        // The writer is idle here, so this just picks up the result. A failure clears onDisk, and
        // the next Write then cannot skip on equal text.
        watched.onDisk = watched.onDisk && watched.writer.Wait();
        if (!document.IsModified()) {
            // Saved (or never changed): nothing would be lost.
            if (watched.onDisk) {
                QFile::remove(watched.file);
                watched.onDisk = false;
                watched.text.clear();
            }
            watched.saved = changes;
            continue;
        }
        // With the default quiet period of 2000 ms and a look every 500 ms, a write starts roughly
        // 2 to 2.5 seconds after the last change.
        if (changes != watched.saved && watched.sinceChange.elapsed() >= m_quietMs &&
            !OperationRunning()) {
            Write(document, watched);
        }
    }
}

bool HXAutosave::SaveNow(CMirastelDoc& document) {
    const auto found = m_watched.find(&document);
    if (found == m_watched.end()) {
        return false;
    }
    Watched& watched = found->second;
    watched.writer.Wait();
    // Clearing the flag forces a real write even when the text is unchanged, and makes the result
    // false when no project can be made.
    watched.onDisk = false;
    Write(document, watched);
    watched.onDisk = watched.onDisk && watched.writer.Wait();
    return watched.onDisk;
}
