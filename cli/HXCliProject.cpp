/*
 * Saves the session's edited movie as a project and rebuilds a movie from one. Opening runs in a
 * fixed order: load, check the source files and filters the project names, rebuild, then run the
 * operations of the command line. The checks stop at the first problem and come before the
 * rebuild, so a missing file or filter is reported before the document is touched.
 */
#include "HXCliProject.h"

#include "HXCliMessage.h"
#include "HXCliOperations.h"
#include "HXMessagePath.h"
#include "HXProjectFilters.h"

namespace {

using StepKind = HXProjectStep::Kind;

// Entries are numbered from 1 for the user, so index 0 reads "Entry 1". The redo entry has no
// number and ignores the index.
std::string EntryName(std::size_t i, const HXProjectStep& step, bool redo) {
    const std::string name = redo ? "The redo entry" : "Entry " + std::to_string(i + 1);
    return name + " (" + std::string(ProjectKindName(step.kind)) + ")";
}

// A changed file is said; the project goes on only with --answer basechanged=go-on.
bool CheckUnchanged(HXCliSession& session, const HXProjectFile& saved, const std::string& what) {
    HXProjectFile now;
    if (!StatProjectFile(saved.path, now)) {
        PrintCliMessage(what + " " + MessagePath(saved.path) + " is missing.");
        return false;
    }
    // Compares size and modification time, not contents, so a file merely saved again counts as
    // changed.
    if (now.size == saved.size && now.modified == saved.modified) {
        return true;
    }
    const std::string changed =
        what + " " + MessagePath(saved.path) + " changed since the project was saved";
    const std::optional<std::string> answer = session.Arguments().answers.Find("basechanged");
    if (answer && *answer == "go-on") {
        // Taken only after Find showed the answer is "go-on"; any other answer stops the project
        // like a missing one.
        session.Arguments().answers.Take("basechanged", changed);
        PrintCliMessage(changed + "; going on as asked.", HXCliMessageKind::Warning);
        return true;
    }
    PrintCliMessage(changed + ". To render it anyway: --answer basechanged=go-on");
    return false;
}

bool CheckFilter(HXCliSession& session, const HXProjectStep& step, const std::string& entry) {
    const std::string missing = MissingFilterText(session.Registry(), step.filter, entry);
    if (!missing.empty()) {
        PrintCliMessage(missing);
    }
    return missing.empty();
}

bool CheckStep(HXCliSession& session, const HXProjectStep& step, const std::string& entry) {
    switch (step.kind) {
    case StepKind::Filter:
        return CheckFilter(session, step, entry);
    case StepKind::Insert:
    case StepKind::Replace:
    case StepKind::Open:
        return CheckUnchanged(session, step.file, entry + ": the file");
    // The remaining kinds are not checked for a file or filter.
    default:
        return true;
    }
}

} // namespace

int SaveSessionProject(HXCliSession& session, const std::string& projectPath) {
    HXProject project;
    std::string error;
    if (!session.Document().MakeProject(true, project, error)) {
        PrintCliMessage("The movie's history cannot be saved as a project: " + error);
        return kExitFailed;
    }
    if (!SaveProject(project, projectPath, error)) {
        PrintCliMessage(error);
        return kExitFailed;
    }
    return kExitOk;
}

int OpenProject(HXCliSession& session, const std::string& projectPath) {
    HXProject project;
    std::string error;
    if (!LoadProject(projectPath, project, error)) {
        PrintCliMessage(error);
        return kExitFailed;
    }
    for (std::size_t i = 0; i < project.stills.size(); ++i) {
        if (!CheckUnchanged(session, project.stills[i], "Still " + std::to_string(i + 1))) {
            return kExitFailed;
        }
    }
    // A project built from stills has those checked instead of the base file.
    if (project.stills.empty() && !CheckUnchanged(session, project.base, "The base file")) {
        return kExitFailed;
    }
    for (std::size_t i = 0; i < project.entries.size(); ++i) {
        if (!CheckStep(session, project.entries[i], EntryName(i, project.entries[i], false))) {
            return kExitFailed;
        }
    }
    if (project.redo && !CheckStep(session, *project.redo, EntryName(0, *project.redo, true))) {
        return kExitFailed;
    }
    session.BeginStep();
    if (!session.Document().RebuildProject(project, error)) {
        return session.Failure(error);
    }
    // With stills there is no single opened file whose path the document could take.
    if (project.stills.empty()) {
        session.Document().SetPathName(project.base.path);
    }
    // Rebuilding is not an edit by the user, so the flag is cleared before the command line's
    // operations run.
    session.Document().SetModifiedFlag(false);
    // Operations given on the command line run after the project's own.
    return RunOperations(session);
}
