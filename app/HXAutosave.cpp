/*
 * Keeps a copy of each watched movie's project on disk and finds the copies of ended runs again. A
 * timer drives Tick, which compares change counts, collects the outcome of finished writes through
 * Finish and starts new ones through Write. Write makes the project text on the calling thread and
 * gives the record's background writer a job that holds its own copies of all it needs. The
 * records in m_watched therefore stay with the calling thread, and whoever removes or renames a
 * movie's files waits for its writer first. LeftBehind, Adopt and Discard serve recovery and rely
 * on file names to tell which run owns what.
 */
#include "HXAutosave.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <set>
#include <span>
#include <unistd.h>

#include "CMirastelDoc.h"
#include "HXAppStrings.h"
#include "HXPrivateFolder.h"
#include "HXProject.h"
#include "HXProjectKeptFiles.h"
#include "HXReplacingFile.h"
#include "HXSavingTemporary.h"

namespace {

namespace fs = std::filesystem;

// With the default quiet period of 2000 ms, a change is noticed within 500 ms and written at the
// first tick at least 2000 ms after that, so roughly two to three seconds after it was made.
constexpr int kTickMs = 500;
const QString kSavingPrefix = QStringLiteral("MRP-saving-");
// In a folder of kept files: the autosave name of the run that recovered their movie.
const QString kAdoptedBy = QStringLiteral("adopted-by");

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The folder of the files kept for a project: NAME.files beside NAME.mrproj.
QString KeptFolderOf(const QString& project) {
    // Only the last suffix goes: mirastel-12-345-0a1b2c3d-1.mrproj gives
    // mirastel-12-345-0a1b2c3d-1.files. LeftBehind reverses this by cutting off six characters, so
    // the two must change together.
    const QFileInfo info(project);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".files"));
}

bool WritePrivateFile(const std::string& path, std::string_view bytes) {
    return HXWriteFileReplacing(
        path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0600u);
}

// A name that does not parse counts as not ended, which keeps LeftBehind from offering or deleting
// files it does not recognise.
bool RunEnded(const QString& fileName, const HXAutosaveRun& self) {
    const std::optional<HXAutosaveName> name = HXAutosaveName::Parse(fileName);
    return name.has_value() && HXAutosaveRunEnded(name->run, self);
}

} // namespace

HXAutosave::HXAutosave(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_run(HXAutosaveRun::ThisRun()),
      m_writeFile(WritePrivateFile), m_owner(::geteuid()) {
    // Without a folder the timer never starts and Watch takes no documents, so the other methods
    // find nothing to work on.
    if (m_folder.isEmpty()) {
        return;
    }
    connect(&m_timer, &QTimer::timeout, this, &HXAutosave::Tick);
    m_timer.start(kTickMs);
}

HXAutosave::~HXAutosave() {
    // Only the writes are waited for. The files stay on disk, because removing them is left to
    // Forget.
    for (auto& [document, watched] : m_watched) {
        watched.writer.Wait();
    }
}

QString HXAutosave::DefaultFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path is treated like an unset variable; otherwise the folder would move with the
    // working directory.
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
        state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/Halvex/Mirastel/autosave");
}

// Success clears the folder's own problem but not the one shown; the next Tick works that out
// afresh from the writes.
bool HXAutosave::FolderUsable() {
    std::string why;
    if (HXMakePrivateFolder(m_folder.toStdString(), m_owner, why)) {
        m_folderProblem.clear();
        return true;
    }
    // Both marks are filled in one call, so a "%2" inside the folder's path is not taken for a
    // mark.
    m_folderProblem = Text(HXAppText::kAutosaveFolderRefused).arg(m_folder, Text(why));
    SetProblem(m_folderProblem);
    return false;
}

void HXAutosave::SetProblem(const QString& problem) {
    // Tick comes here twice a second, so the signal goes out only when the text differs.
    if (problem != m_problem) {
        m_problem = problem;
        emit problemChanged(m_problem);
    }
}

void HXAutosave::Notice(Watched& watched, const std::string& why) {
    // The same reason is not repeated at each attempt. Write clears it once a project can be made
    // again, so a later relapse is reported anew.
    if (why == watched.noticed) {
        return;
    }
    watched.noticed = why;
    emit notice(Text(HXAppText::kAutosaveCannotKeep)
                    .arg(QFileInfo(watched.file).fileName(), QString::fromStdString(why)));
}

// Works in three passes whose order matters: saving temporaries are put in place first so that the
// second pass lists them as projects, and the second pass collects the folders still referenced,
// which the third must spare.
QStringList HXAutosave::LeftBehind() {
    QStringList found;
    if (m_folder.isEmpty() || !FolderUsable()) {
        return found;
    }
    const QDir dir(m_folder);
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::NoSymLinks;
    // A run killed while it renamed its newest project over the older one left that state in
    // the saving temporary: a complete one that is newer than its project takes its place.
    for (const QString& name : dir.entryList({kSavingPrefix + QStringLiteral("*")}, files)) {
        const QString temporary = dir.filePath(name);
        const std::optional<HXSavingTemporaryName> saving =
            HXParseSavingTemporary(name.toStdString());
        if (!saving) {
            continue;
        }
        const QString target = QString::fromStdString(saving->target);
        // A temporary that carries a process id is judged by itself. With none, the run named in
        // its target decides.
        const bool ended = saving->pid != 0 ? HXSavingTemporaryLeftBehind(temporary.toStdString())
                                            : RunEnded(target, m_run);
        if (!ended || !HXAutosaveName::Parse(target)) {
            continue;
        }
        const QFileInfo older(dir.filePath(target));
        HXProject project;
        std::string error;
        const bool newer =
            LoadProject(temporary.toStdString(), project, error) &&
            (!older.exists() || QFileInfo(temporary).lastModified() >= older.lastModified());
        // Example: a readable temporary of 12:05 replaces a project of 12:00, and equal times
        // count as newer. An unreadable or older temporary is deleted, and so is one whose rename
        // fails.
        if (!newer || ::rename(QFile::encodeName(temporary).constData(),
                               QFile::encodeName(dir.filePath(target)).constData()) != 0) {
            QFile::remove(temporary);
        }
    }
    std::set<QString> referenced;
    for (const QString& name :
         dir.entryList({QStringLiteral("*.mrproj")}, files, QDir::Time | QDir::Reversed)) {
        const QString path = dir.filePath(name);
        HXProject project;
        std::string error;
        // Projects of running sessions are read as well, since they may refer to files in another
        // project's folder. One that cannot be loaded adds no references but is still listed if
        // its run has ended.
        if (LoadProject(path.toStdString(), project, error)) {
            for (const std::string& kept : TemporaryProjectFiles(project)) {
                referenced.insert(QFileInfo(QString::fromStdString(kept)).absolutePath());
            }
        }
        if (RunEnded(name, m_run)) {
            found << path;
        }
    }
    // Kept files whose project went with a run that ended are of no use to anyone.
    for (const QString& name :
         dir.entryList({QStringLiteral("*.files")}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden)) {
        const QString folder = dir.filePath(name);
        const QString project = name.chopped(6) + QStringLiteral(".mrproj");
        // A recovered movie reads them for as long as the run that recovered it lasts.
        QFile marker(QDir(folder).filePath(kAdoptedBy));
        // Without a marker the project's own name stands in, so the adopter test below merely
        // repeats the first one.
        const QString adopter =
            marker.open(QIODevice::ReadOnly) ? QString::fromUtf8(marker.read(256)) : project;
        // All three must hold: the run that made the folder has ended, the run that adopted it has
        // ended, and no readable project here refers to it.
        if (RunEnded(project, m_run) && RunEnded(adopter, m_run) &&
            referenced.count(QFileInfo(folder).absoluteFilePath()) == 0) {
            std::error_code ignored;
            fs::remove_all(folder.toStdString(), ignored);
        }
    }
    return found;
}

void HXAutosave::Discard(const QString& project) {
    // If the folder cannot be removed completely, a later LeftBehind can still clear it, because
    // its project is gone.
    QFile::remove(project);
    std::error_code ignored;
    fs::remove_all(KeptFolderOf(project).toStdString(), ignored);
}

void HXAutosave::Watch(CMirastelDoc& document) {
    if (m_folder.isEmpty() || m_watched.count(&document) != 0) {
        return;
    }
    Watched& watched = m_watched[&document];
    HXAutosaveName name;
    name.run = m_run;
    // Serials start at 1 and are not used again within a run, so a movie opened later cannot take
    // a closed one's file name.
    name.serial = ++m_serial;
    watched.file = QDir(m_folder).filePath(name.FileName());
    watched.kept = KeptFolderOf(watched.file);
    // Both counts start at the present value, so nothing is due until the document changes after
    // this call.
    watched.seen = document.GetChangeCount();
    watched.saved = watched.seen;
    watched.sinceChange.start();
}

// The document must be watched already. If the rename fails, the old project stays where it was
// and the movie is still saved under its own new name.
bool HXAutosave::Adopt(CMirastelDoc& document, const QString& project) {
    const auto found = m_watched.find(&document);
    if (found == m_watched.end()) {
        return false;
    }
    Watched& watched = found->second;
    // A write still under way could otherwise land on the renamed project.
    watched.writer.Wait();
    if (QFileInfo(project).absoluteFilePath() != QFileInfo(watched.file).absoluteFilePath() &&
        ::rename(QFile::encodeName(project).constData(),
                 QFile::encodeName(watched.file).constData()) == 0) {
        // The recovered movie reads the kept files where they are, for this run.
        watched.kept = KeptFolderOf(project);
        QFile marker(QDir(watched.kept).filePath(kAdoptedBy));
        // The marker names this run's file, so LeftBehind in another start keeps the folder while
        // this run lasts, although the folder bears the old run's name.
        if (QFileInfo(watched.kept).isDir() && marker.open(QIODevice::WriteOnly)) {
            marker.write(QFileInfo(watched.file).fileName().toUtf8());
        }
    }
    return SaveNow(document);
}

// The writer must be idle. Copies named in `keeping` go, but a recovered movie's original kept
// files are not listed there and stay.
void HXAutosave::RemoveFiles(Watched& watched) {
    QFile::remove(watched.file);
    watched.onDisk = false;
    watched.text.clear();
    for (const auto& [temporary, copy] : watched.keeping) {
        QFile::remove(QString::fromStdString(copy));
    }
    watched.keeping.clear();
}

void HXAutosave::Forget(const CMirastelDoc* document) {
    const auto found = m_watched.find(document);
    if (found == m_watched.end()) {
        return;
    }
    // Waiting comes first, since a running job would create the file again after its removal.
    found->second.writer.Wait();
    RemoveFiles(found->second);
    std::error_code ignored;
    fs::remove_all(found->second.kept.toStdString(), ignored);
    // The record goes before Tick runs, so Tick no longer touches the closing document and a
    // failure of its writes stops counting as a problem.
    m_watched.erase(found);
    Tick();
}

QString HXAutosave::FileOf(const CMirastelDoc* document) const {
    const auto found = m_watched.find(document);
    return found == m_watched.end() ? QString() : found->second.file;
}

// A running operation only puts the write off: the document stays due and the next tick asks
// again. SaveNow does not ask.
bool HXAutosave::OperationRunning() {
    // Operations ask and show progress in modal dialogs and run under the wait cursor.
    return QApplication::activeModalWidget() != nullptr ||
           QApplication::overrideCursor() != nullptr;
}

// The returned pairs include copies named by earlier writes, so one that could not be made last
// time is asked for again.
std::vector<std::pair<std::string, std::string>> HXAutosave::KeepFiles(HXProject& project,
                                                                       Watched& watched) {
    std::vector<std::pair<std::string, std::string>> pending;
    const std::string kept = watched.kept.toStdString();
    for (const std::string& temporary : TemporaryProjectFiles(project)) {
        if (fs::path(temporary).parent_path() == fs::path(kept)) {
            continue; // a recovered movie's own file
        }
        // The lookup adds an empty entry that already counts in size(), so the first file tries
        // clip-1. If a recovered folder holds that name, n moves on to clip-2. A file named before
        // keeps its name.
        std::string& copy = watched.keeping[temporary];
        // A recovered movie's own files are in the folder already: a new name is a free one.
        for (std::size_t n = watched.keeping.size(); copy.empty(); ++n) {
            const std::string name = (fs::path(kept) / ("clip-" + std::to_string(n) +
                                                        fs::path(temporary).extension().string()))
                                         .string();
            std::error_code ignored;
            // The disk check catches existing files and dangling links; the search catches names
            // given out but not yet copied.
            const bool taken = fs::exists(fs::symlink_status(name, ignored)) ||
                               std::any_of(watched.keeping.begin(), watched.keeping.end(),
                                           [&](const auto& pair) { return pair.second == name; });
            if (!taken) {
                copy = name;
            }
        }
        MoveProjectFile(project, temporary, copy, true);
        pending.emplace_back(temporary, copy);
    }
    return pending;
}

bool HXAutosave::Finish(Watched& watched) {
    if (watched.writer.Busy()) {
        return false;
    }
    // The flag makes each outcome count once. Wait does not block here, as the writer is no longer
    // busy.
    if (watched.writing) {
        watched.writing = false;
        watched.failed = !watched.writer.Wait();
        // A failed write leaves the file as it was before it.
        watched.onDisk = watched.onDisk || !watched.failed;
    }
    return true;
}

void HXAutosave::Write(CMirastelDoc& document, Watched& watched) {
    const uint64_t changes = document.GetChangeCount();
    // Set before the early returns, so a history that cannot be made into a project is tried again
    // after the next change, not at each tick.
    watched.saved = changes;
    if (!FolderUsable()) {
        return;
    }
    HXProject project;
    std::string error;
    // A history a project cannot hold keeps the last file that could be written.
    if (!document.MakeProject(false, project, error)) {
        watched.failed = false;
        Notice(watched, error);
        return;
    }
    watched.noticed.clear();
    // Must come before the text is made, so that the text names the kept copies and not the
    // temporaries that vanish with the movie.
    std::vector<std::pair<std::string, std::string>> copies = KeepFiles(project, watched);
    std::string text = WriteProjectText(project, watched.file.toStdString());
    // A change that was undone again can give the same text. It may be skipped only if the file is
    // known to hold it, hence the checks of onDisk and failed.
    if (watched.onDisk && !watched.failed && text == watched.text) {
        return;
    }
    watched.text = text;
    // The job captures values and neither the record nor the document, because it runs on another
    // thread while both may change.
    watched.writing = watched.writer.Run([write = m_writeFile, file = watched.file.toStdString(),
                                          kept = watched.kept.toStdString(),
                                          copies = std::move(copies), text = std::move(text)] {
        if (!copies.empty()) {
            std::string why;
            if (!HXMakePrivateFolder(kept, ::geteuid(), why)) {
                return false;
            }
        }
        // Copies are made before the project is written. If one fails, the older project stays
        // instead of being replaced by one that names a missing file.
        for (const auto& [from, to] : copies) {
            if (!KeepFileCopy(from, to)) {
                return false;
            }
        }
        return write(file, text);
    });
}

void HXAutosave::Tick() {
    bool failing = false;
    for (auto& [key, watched] : m_watched) {
        // Keys are const so that Forget and FileOf can look up by const pointer; Watch was given a
        // document it may modify.
        auto& document = const_cast<CMirastelDoc&>(*key);
        const uint64_t changes = document.GetChangeCount();
        if (changes != watched.seen) {
            watched.seen = changes;
            watched.sinceChange.restart();
        }
        // While a write runs, `failed` still holds the previous outcome, so a shown problem does
        // not flicker during the retry.
        if (!Finish(watched)) {
            failing = failing || watched.failed;
            continue;
        }
        if (!document.IsModified()) {
            // Saved (or never changed): nothing would be lost.
            if (watched.onDisk || watched.failed) {
                // A failed write can leave some copies behind, so the clean-up also runs when no
                // project reached the disk.
                RemoveFiles(watched);
            }
            watched.failed = false;
            watched.saved = changes;
            continue;
        }
        // A write that failed is made again until one succeeds, change or no change.
        const bool due = watched.failed ||
                         (changes != watched.saved && watched.sinceChange.elapsed() >= m_quietMs);
        if (due && !OperationRunning()) {
            Write(document, watched);
        }
        failing = failing || watched.failed;
    }
    // A refused folder keeps its own message until FolderUsable succeeds.
    if (m_folderProblem.isEmpty()) {
        SetProblem(failing ? Text(HXAppText::kAutosaveWriteFailed).arg(m_folder) : QString());
    }
}

bool HXAutosave::SaveNow(CMirastelDoc& document) {
    const auto found = m_watched.find(&document);
    if (found == m_watched.end()) {
        return false;
    }
    Watched& watched = found->second;
    watched.writer.Wait();
    Finish(watched);
    // Cleared so that Write does not skip an unchanged text, and so that the result speaks for
    // this write alone: if Write returns early, it stays false.
    watched.onDisk = false;
    Write(document, watched);
    watched.writer.Wait();
    Finish(watched);
    return watched.onDisk && !watched.failed;
}
