#include "HXCliProject.h"

#include <filesystem>

#include "HXCliMessage.h"
#include "HXCliOperations.h"

namespace {

namespace fs = std::filesystem;
using Kind = HXCliOperation::Kind;
using StepKind = HXProjectStep::Kind;

std::string EntryName(std::size_t i, const HXProjectStep& step, bool redo) {
    const std::string name = redo ? "The redo entry" : "Entry " + std::to_string(i + 1);
    return name + " (" + std::string(ProjectKindName(step.kind)) + ")";
}

// A changed file is said; the project goes on only with --answer basechanged=go-on.
bool CheckUnchanged(HXCliSession& session, const HXProjectFile& saved, const std::string& what) {
    HXProjectFile now;
    if (!StatProjectFile(saved.path, now)) {
        PrintCliMessage(what + " " + saved.path + " is missing.");
        return false;
    }
    if (now.size == saved.size && now.modified == saved.modified) {
        return true;
    }
    const std::string changed = what + " " + saved.path + " changed since the project was saved";
    const std::optional<std::string> answer = session.Arguments().answers.Find("basechanged");
    if (answer && *answer == "go-on") {
        session.Arguments().answers.Take("basechanged", changed);
        PrintCliMessage(changed + "; going on as asked.", HXCliMessageKind::Warning);
        return true;
    }
    PrintCliMessage(changed + ". To render it anyway: --answer basechanged=go-on");
    return false;
}

bool CheckFilter(HXCliSession& session, const HXProjectStep& step, const std::string& entry) {
    const HXProjectFilter& wanted = step.filter;
    HXEditFilter* filter = FindCliFilter(session.Registry(), wanted.name);
    const std::string library =
        filter == nullptr ? std::string() : fs::path(filter->GetModuleName()).filename().string();
    if (filter != nullptr && library == wanted.library &&
        (wanted.library.empty() || filter->GetFilterIndex() == wanted.index)) {
        return true;
    }
    if (wanted.library.empty()) {
        PrintCliMessage(entry + ": there is no built-in filter " + wanted.name + ".");
    } else {
        PrintCliMessage(entry + ": the plug-in " + wanted.library + " (filter " +
                        std::to_string(wanted.index) + ", " + wanted.name + ") is not installed.");
    }
    return false;
}

bool CheckStep(HXCliSession& session, const HXProjectStep& step, const std::string& entry) {
    switch (step.kind) {
    case StepKind::Filter:
        return CheckFilter(session, step, entry);
    case StepKind::Insert:
    case StepKind::Replace:
        return CheckUnchanged(session, step.file, entry + ": the file");
    default:
        return true;
    }
}

HXCliOperation Operation(const HXProjectStep& step, const std::string& entry) {
    HXCliOperation op;
    op.text = entry;
    switch (step.kind) {
    case StepKind::Delete:
        op.kind = Kind::Delete;
        break;
    case StepKind::Crop:
        op.kind = Kind::Crop;
        break;
    case StepKind::Reverse:
        op.kind = Kind::Reverse;
        break;
    case StepKind::PingPong:
        op.kind = Kind::PingPong;
        break;
    case StepKind::Fps:
        op.kind = Kind::Fps;
        op.duration = step.duration;
        op.flag = step.flag;
        break;
    case StepKind::Resize:
        op.kind = Kind::Resize;
        op.width = step.width;
        op.height = step.height;
        op.flag = step.flag;
        break;
    case StepKind::Filter:
        op.kind = Kind::Filter;
        op.name = step.filter.name;
        op.options = step.filter.options;
        break;
    case StepKind::Insert:
    case StepKind::Replace:
        op.kind = step.kind == StepKind::Insert ? Kind::Insert : Kind::Replace;
        op.file = step.file.path;
        break;
    case StepKind::Revert:
        op.kind = Kind::Revert;
        break;
    }
    return op;
}

// The operations that put the movie in the state the step ran in, then the step's own.
void AppendStep(const HXProjectStep& step, const std::string& entry,
                std::vector<HXCliOperation>& ops) {
    HXCliOperation select;
    select.text = entry;
    if (step.selection) {
        select.kind = Kind::Select;
        select.first = step.selection->first;
        select.last = step.selection->second;
    } else {
        select.kind = Kind::SelectNone;
    }
    ops.push_back(select);
    HXCliOperation at;
    at.kind = Kind::At;
    at.text = entry;
    at.first = step.currentFrame;
    ops.push_back(at);
    ops.push_back(Operation(step, entry));
}

} // namespace

bool IsProjectPath(std::string_view path) {
    const std::string extension = fs::path(path).extension().string();
    return extension.size() == 7 && (extension == ".mrproj" || extension == ".MRPROJ");
}

int SaveSessionProject(HXCliSession& session, const std::string& input,
                       const std::string& projectPath) {
    const HXVideoSourceManager& manager = session.Document().GetManager();
    HXProject project;
    project.importExtension = session.Arguments().importExtension;
    if (!StatProjectFile(fs::absolute(input).lexically_normal().string(), project.base) ||
        !session.Journal().Fill(manager.GetEntryCount(), manager.CanRedo(), project)) {
        PrintCliMessage("The movie's history cannot be saved as a project.");
        return kExitFailed;
    }
    std::string error;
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
    if (!CheckUnchanged(session, project.base, "The base file")) {
        return kExitFailed;
    }
    std::vector<HXCliOperation> ops;
    for (std::size_t i = 0; i < project.entries.size(); ++i) {
        const std::string entry = EntryName(i, project.entries[i], false);
        if (!CheckStep(session, project.entries[i], entry)) {
            return kExitFailed;
        }
        AppendStep(project.entries[i], entry, ops);
    }
    if (project.redo) {
        const std::string entry = EntryName(0, *project.redo, true);
        if (!CheckStep(session, *project.redo, entry)) {
            return kExitFailed;
        }
        AppendStep(*project.redo, entry, ops);
        HXCliOperation undo;
        undo.kind = Kind::Undo;
        undo.text = entry;
        ops.push_back(undo);
    }
    HXCliArguments& arguments = session.Arguments();
    // The questions are asked again as the entries run; the answers given then answer them,
    // unless the command line answers one itself.
    std::vector<const HXProjectStep*> steps;
    for (const HXProjectStep& step : project.entries) {
        steps.push_back(&step);
    }
    if (project.redo) {
        steps.push_back(&*project.redo);
    }
    for (const HXProjectStep* step : steps) {
        for (const auto& [key, choice] : step->answers) {
            std::string ignored;
            if (!arguments.answers.Find(key) &&
                !arguments.answers.Add(key + "=" + choice, ignored)) {
                PrintCliMessage("The project answers an unknown question: " + key + "=" + choice);
                return kExitFailed;
            }
        }
    }
    arguments.importExtension = project.importExtension;
    session.BeginStep();
    if (!session.OpenInput(project.base.path)) {
        return session.Failure("Could not open " + project.base.path);
    }
    // Operations given on the command line run after the project's own.
    ops.insert(ops.end(), arguments.operations.begin(), arguments.operations.end());
    arguments.operations = std::move(ops);
    return RunOperations(session);
}
