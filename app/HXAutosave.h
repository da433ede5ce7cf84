// Autosave: every movie window with changes that are not saved keeps its project in the
// autosave folder, written a few seconds after the last change while no operation runs, so a
// crash loses nothing. The project's text is made on the window's thread (it reads the
// history); the file is written beside its place and renamed over it on a thread of its own,
// so the window never waits for the disk. The files the movie deletes when it closes (pasted
// clips, renders) are kept beside the project for as long as the window is open. Closing a
// window cleanly removes its files; the files left behind by a run that did not end are found
// again at the next start.
//
// The folder must be the user's own, mode 0700, and no symbolic link; any other is refused
// (nothing is written there and nothing found there is offered). Projects are written 0600.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "HXAutosaveName.h"
#include "HXBackgroundWriter.h"

class CMirastelDoc;
struct HXProject;

class HXAutosave : public QObject {
    Q_OBJECT
public:
    // Writes `bytes` as the whole new content of `path`, readable by its owner only; runs on
    // the writer's thread.
    using FileWriter = std::function<bool(const std::string& path, std::string_view bytes)>;

    // An empty folder turns autosave off.
    explicit HXAutosave(QString folder, QObject* parent = nullptr);
    // The writes under way finish first.
    ~HXAutosave() override;

    // $XDG_STATE_HOME/Halvex/Mirastel/autosave (~/.local/state when the variable is unset).
    static QString DefaultFolder();
    // The projects of runs that ended without removing them, oldest first. A newer state such
    // a run left in a saving temporary (killed during its rename) is put in its project's place
    // first; the other temporaries of ended runs go.
    QStringList LeftBehind();
    // A left-behind project goes, with the files kept for it.
    void Discard(const QString& project);
    // The watched document was recovered from `project`: the session goes on in this run's
    // name. The project is renamed, never deleted, so nothing is lost if the write that
    // follows fails; the files kept for it stay with the document.
    bool Adopt(CMirastelDoc& document, const QString& project);

    const QString& Folder() const { return m_folder; }
    // The document is not owned; Forget must be called before it goes.
    void Watch(CMirastelDoc& document);
    // The window closed: its files go.
    void Forget(const CMirastelDoc* document);
    // Writes the document's project now and waits for it; false when it cannot be written.
    bool SaveNow(CMirastelDoc& document);
    // The file of a watched document; empty for others.
    QString FileOf(const CMirastelDoc* document) const;
    // How long a change must rest before it is written, in milliseconds.
    void SetQuietPeriod(int milliseconds) { m_quietMs = milliseconds; }
    // What writes the projects (a test's full disk), and whose the folder must be.
    void SetFileWriter(FileWriter writer) { m_writeFile = std::move(writer); }
    void SetFolderOwner(uid_t user) { m_owner = user; }
    // Why changes are not on the disk; empty while every change is.
    const QString& Problem() const { return m_problem; }

    // One look at every watched document (the timer's work).
    void Tick();

signals:
    // The session became unprotected (why) or protected again (empty).
    void problemChanged(const QString& problem);
    // Something of one movie cannot be kept; said once for each reason.
    void notice(const QString& text);

private:
    struct Watched {
        QString file;
        QString kept;       // the folder of the files kept for it
        uint64_t seen = 0;  // the change count last looked at
        uint64_t saved = 0; // the change count whose project is on disk (or being written)
        bool onDisk = false;
        bool writing = false; // a write was started and its outcome not yet taken
        bool failed = false;  // the last write did not reach the disk: it is made again
        QElapsedTimer sinceChange;
        std::string text; // the last text written
        std::string noticed;
        std::map<std::string, std::string> keeping; // temporary file -> its copy in `kept`
        HXBackgroundWriter writer;
    };
    // Starts writing the document's project when it differs from the last one written.
    void Write(CMirastelDoc& document, Watched& watched);
    // Names the copies of the project's temporary files; the pairs still to be made.
    std::vector<std::pair<std::string, std::string>> KeepFiles(HXProject& project,
                                                               Watched& watched);
    // Whether the folder may be used now; the problem is set when not.
    bool FolderUsable();
    void SetProblem(const QString& problem);
    void Notice(Watched& watched, const std::string& why);
    void RemoveFiles(Watched& watched);
    // Takes the outcome of a finished write; false while one runs.
    static bool Finish(Watched& watched);
    static bool OperationRunning();

    QString m_folder;
    HXAutosaveRun m_run;
    FileWriter m_writeFile;
    uid_t m_owner;
    QString m_problem;
    QString m_folderProblem;
    std::map<const CMirastelDoc*, Watched> m_watched;
    QTimer m_timer;
    int m_quietMs = 2000;
    int m_serial = 0;
};
