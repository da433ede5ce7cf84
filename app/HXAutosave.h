// Autosave: every movie window with changes that are not saved keeps its project in the
// autosave folder, written a few seconds after the last change while no operation runs, so a
// crash loses nothing. The project's text is made on the window's thread (it reads the
// history); the file is written beside its place and renamed over it on a thread of its own,
// so the window never waits for the disk. Closing a window cleanly removes its file; the files
// left behind by a run that did not end are found again at the next start.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <map>
#include <string>

#include "HXBackgroundWriter.h"

class CMirastelDoc;

class HXAutosave : public QObject {
    Q_OBJECT
public:
    // An empty folder turns autosave off.
    explicit HXAutosave(QString folder, QObject* parent = nullptr);
    // The writes under way finish first.
    ~HXAutosave() override = default;

    // $XDG_STATE_HOME/Halvex/Mirastel/autosave (~/.local/state when the variable is unset).
    static QString DefaultFolder();
    // The projects of runs that ended without removing them (no such process is running).
    static QStringList LeftBehind(const QString& folder);

    const QString& Folder() const { return m_folder; }
    // The document is not owned; Forget must be called before it goes.
    void Watch(CMirastelDoc& document);
    // The window closed: its file goes.
    void Forget(const CMirastelDoc* document);
    // Writes the document's project now and waits for it; false when it cannot be written.
    bool SaveNow(CMirastelDoc& document);
    // The file of a watched document; empty for others.
    QString FileOf(const CMirastelDoc* document) const;
    // How long a change must rest before it is written, in milliseconds.
    void SetQuietPeriod(int milliseconds) { m_quietMs = milliseconds; }

    // One look at every watched document (the timer's work).
    void Tick();

private:
    struct Watched {
        QString file;
        uint64_t seen = 0;  // the change count last looked at
        uint64_t saved = 0; // the change count whose project is on disk (or being written)
        bool onDisk = false;
        QElapsedTimer sinceChange;
        std::string text; // the last text written
        HXBackgroundWriter writer;
    };
    // Starts writing the document's project when it differs from the last one written.
    void Write(CMirastelDoc& document, Watched& watched);
    static bool OperationRunning();

    QString m_folder;
    std::map<const CMirastelDoc*, Watched> m_watched;
    QTimer m_timer;
    int m_quietMs = 2000;
    int m_serial = 0;
};
