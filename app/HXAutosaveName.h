// The names of autosaved projects. A name says which run wrote it: the process id, the
// process's start time and a random part, so that a later run that gets the same process id
// (usual in containers) never takes an earlier run's name, and a run is known to have ended
// even when another process has its id by now.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

struct HXAutosaveRun {
    int64_t pid = 0;
    uint64_t started = 0; // clock ticks after boot, as the kernel gives them; 0: not known
    QString token;        // 8 hex digits; empty in names older runs wrote
    // This process, with a token of its own.
    static HXAutosaveRun ThisRun();
    bool operator==(const HXAutosaveRun&) const = default;
};

struct HXAutosaveName {
    HXAutosaveRun run;
    int serial = 0;
    // mirastel-PID-START-TOKEN-N.mrproj, or mirastel-PID-N.mrproj of older runs; none for other
    // names.
    static std::optional<HXAutosaveName> Parse(const QString& fileName);
    QString FileName() const;
};

// Whether the run that wrote an autosave has ended, seen from `self`. A name of an older run
// whose process id is in use counts as running: it cannot be told apart.
bool HXAutosaveRunEnded(const HXAutosaveRun& run, const HXAutosaveRun& self);
