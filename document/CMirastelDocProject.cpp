// Projects: the steps the commands note as they add entries, and running them again.
#include <filesystem>

#include "CMirastelDoc.h"
#include "HXDocumentStrings.h"
#include "HXFilterRegistry.h"
#include "HXMessagePath.h"
#include "HXProjectFilters.h"
#include "HXProjectKeptFiles.h"

namespace {

using Kind = HXProjectStep::Kind;

// The number is the position plus one, so index 0 reads "Entry 1". With `redo` set the index is
// ignored, which is why callers pass 0 for the redo step.
std::string EntryName(std::size_t i, const HXProjectStep& step, bool redo) {
    const std::string name = redo ? "The redo entry" : "Entry " + std::to_string(i + 1);
    return name + " (" + std::string(ProjectKindName(step.kind)) + ")";
}

// The files the movie deletes when it closes go into the folder "NAME-clips" beside the project
// NAME.mrproj, byte for byte, and the project names them there.
bool KeepProjectClips(HXProject& project, std::string_view path, std::string& error) {
    const std::vector<std::string> files = TemporaryProjectFiles(project);
    if (files.empty()) {
        return true;
    }
    // Made absolute so the paths stored in the project do not depend on the working directory.
    // `stem` drops the last extension: "/a/trip.mrproj" gives the folder "/a/trip-clips".
    const std::filesystem::path target = std::filesystem::absolute(std::filesystem::path(path));
    const std::filesystem::path folder = target.parent_path() / (target.stem().string() + "-clips");
    std::error_code failure;
    // A folder that is already there is no error here. A real failure is tested inside the loop,
    // before the first copy.
    std::filesystem::create_directories(folder, failure);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Naming by position keeps two clips apart that share a file name in different folders.
        // The extension is kept, so a second file "x.avi" becomes "clip-2.avi".
        const std::string kept = (folder / ("clip-" + std::to_string(i + 1) +
                                            std::filesystem::path(files[i]).extension().string()))
                                     .string();
        if (failure || !KeepFileCopy(files[i], kept)) {
            error = "Could not store the clips of the project in " + folder.string() + ".";
            return false;
        }
        // The project is pointed at the copy once that copy exists. A later failure leaves some
        // paths moved, but SaveProject then drops its local project unsaved.
        MoveProjectFile(project, files[i], kept, false);
    }
    return true;
}

// `flag` is the inverse of resampling: 320 x 240 with the flag set gives
// "width=320,height=240,resample=0".
std::string ResizeOptions(const HXProjectStep& step) {
    return "width=" + std::to_string(step.width) + ",height=" + std::to_string(step.height) +
           ",resample=" + (step.flag ? "0" : "1");
}

} // namespace

// Call this before the edit: it captures the selection, current frame and streams the edit starts
// from. When the edit succeeds, pass the step to EndStep; when it fails, the step is simply
// dropped. During a replay `m_replaying` hands the recorded step to `m_questions`; otherwise it is
// null.
HXProjectStep CMirastelDoc::BeginStep(HXProjectStep::Kind kind) {
    m_questions.Begin(m_replaying);
    HXProjectStep step;
    step.kind = kind;
    int32_t first = 0;
    int32_t last = -1;
    if (GetSelection(first, last)) {
        step.selection = std::pair<int32_t, int32_t>{first, last};
    }
    step.currentFrame = GetCurrentFrame();
    const uint32_t mask = GetStreamMask();
    // A mask of exactly video or exactly sound is kept. Anything else, zero included, is stored as
    // both.
    step.streams = mask == kMaskVideo || mask == kMaskSound ? mask : kMaskVideo | kMaskSound;
    return step;
}

// Call this after `m_manager` has added its entry, because the description and the current index
// are read from there.
void CMirastelDoc::EndStep(HXProjectStep step, HXEditFilter* filter,
                           std::vector<uint8_t> settings) {
    // The answers are taken before Begin starts the questions afresh.
    step.answers = m_questions.Taken();
    m_questions.Begin(nullptr);
    const int count = m_manager.GetEntryCount();
    if (count > 0) {
        // The newest entry is the last in the list. Its text is stored so that a replay can give
        // the new entry the same description.
        step.description = m_manager.GetScriptEntryAt(count - 1)->description;
    }
    m_journal.Record(m_manager.GetCurrentIndex(), std::move(step), filter, std::move(settings));
}

bool CMirastelDoc::MakeProject(bool forLater, HXProject& project, std::string& error) const {
    return m_journal.Fill(m_manager, forLater, project, error);
}

bool CMirastelDoc::SaveProject(std::string_view path) {
    HXProject project;
    std::string error;
    // The order matters: the clips are copied and renamed in the project first, so the file
    // written last names the copies. The leading `::` is needed, since the member of the same name
    // would otherwise hide the free function. Whichever part fails first stops the rest and
    // supplies the error.
    if (!MakeProject(false, project, error) || !KeepProjectClips(project, path, error) ||
        !::SaveProject(project, std::string(path), error)) {
        Warn(error);
        return false;
    }
    return true;
}

bool CMirastelDoc::ReopenProjectFile(const HXProjectStep& step) {
    std::unique_ptr<HXImportFilter> filter =
        m_services.registry.CreateImportFilter(step.file.path, 0, HXFilterRegistry::kAllStreams);
    if (!filter) {
        return false;
    }
    // The path stays as it is; the second argument restores whether the file is deleted on
    // closing. This has to happen before the filter is moved into `m_manager`.
    filter->SetFile(filter->GetFile(), step.temporary);
    HXProjectStep made = BeginStep(Kind::Open);
    made.file = step.file;
    made.flag = step.flag;
    made.temporary = step.temporary;
    if (!m_manager.OpenFile(std::move(filter), step.description, step.flag)) {
        return false;
    }
    EndStep(std::move(made));
    return true;
}

// Puts back the selection and stream flags the step was recorded with, then runs the edit again,
// which also records it anew in the journal. The selection and flags stay changed afterwards;
// RebuildProject restores them once all steps have run.
bool CMirastelDoc::RunProjectStep(const HXProjectStep& step, std::string& error) {
    m_replaying = &step;
    SetSelection(step.selection ? step.selection->first : 0,
                 step.selection ? step.selection->second : -1);
    m_videoFlag = (step.streams & kMaskVideo) != 0;
    m_soundFlag = (step.streams & kMaskSound) != 0;
    bool done = false;
    const int32_t first = step.selection ? step.selection->first : 0;
    const int32_t last = step.selection ? step.selection->second : -1;
    // Wraps the kinds that call `m_manager` directly in BeginStep and EndStep, so a failed edit is
    // not recorded.
    auto edit = [&](auto run) {
        HXProjectStep made = BeginStep(step.kind);
        // Delete and Crop are refused without a selection, whereas Reverse and PingPong are passed
        // the range 0 to -1.
        if (!step.selection && (step.kind == Kind::Delete || step.kind == Kind::Crop)) {
            return false;
        }
        if (!run(GetStreamMask())) {
            return false;
        }
        EndStep(std::move(made));
        return true;
    };
    switch (step.kind) {
    case Kind::Delete:
        done = edit(
            [&](uint32_t mask) { return m_manager.Delete(first, last, mask, step.description); });
        break;
    case Kind::Crop:
        done = edit(
            [&](uint32_t mask) { return m_manager.Crop(first, last, mask, step.description); });
        break;
    case Kind::Reverse:
        done = edit(
            [&](uint32_t mask) { return m_manager.Reverse(first, last, mask, step.description); });
        break;
    case Kind::PingPong:
        done = edit(
            [&](uint32_t mask) { return m_manager.PingPong(first, last, mask, step.description); });
        break;
    case Kind::Fps:
        done = OnConvertFrameRate();
        break;
    case Kind::Resize:
        // Set for this one call and cleared whatever the result, so a later resize does not
        // inherit the size.
        m_presetOptions = ResizeOptions(step);
        done = OnResize();
        m_presetOptions.reset();
        break;
    case Kind::Filter: {
        HXEditFilter* filter = FindProjectFilter(m_services.registry, step.filter.name);
        done = filter != nullptr && ApplyFilterWithOptions(*filter, step.filter.options);
        break;
    }
    case Kind::Insert:
        done = InsertFile(step.file.path, step.description, step.temporary, step.flag);
        break;
    case Kind::Replace:
        done = ReplaceSelectionWithFile(step.file.path, step.description, step.temporary);
        break;
    case Kind::Revert:
        done = edit([&](uint32_t) { return m_manager.Revert(step.description); });
        break;
    case Kind::Open:
        done = ReopenProjectFile(step);
        break;
    }
    // Every branch ends here, failed ones too, so `step` is not pointed to after the call and
    // unfinished questions are dropped.
    m_replaying = nullptr;
    m_questions.Begin(nullptr);
    if (!done) {
        // Just a fragment: RebuildProject puts the entry's name before it and a full stop after
        // it.
        error = "could not be made again";
    }
    return done;
}

bool CMirastelDoc::RebuildProject(const HXProject& project, std::string& error) {
    if (!project.stills.empty()) {
        std::vector<std::string> stills;
        for (const HXProjectFile& still : project.stills) {
            stills.push_back(still.path);
        }
        if (!Build(stills, project.stillsPerSecond)) {
            error = "Could not build the movie again from its stills.";
            return false;
        }
    } else if (const int choice = ImportFilterChoice(m_services.registry, project.importExtension);
               choice < 0 || !OpenMovieFile(project.base.path, project.baseTemporary, choice)) {
        error = "Could not open " + MessagePath(project.base.path);
        return false;
    }
    // Noted once the movie is open, because each replayed step overwrites both flags.
    const bool video = m_videoFlag;
    const bool sound = m_soundFlag;
    auto run = [&](const HXProjectStep& step, const std::string& name) {
        std::string why;
        if (RunProjectStep(step, why)) {
            return true;
        }
        error = name + ": " + why + ".";
        return false;
    };
    bool done = true;
    // Each step builds on the result of the one before, so the first failure ends the loop and its
    // name is in the error.
    for (std::size_t i = 0; done && i < project.entries.size(); ++i) {
        done = run(project.entries[i], EntryName(i, project.entries[i], false));
    }
    if (done && project.redo) {
        // The undone step is run and then undone, which leaves it available for redo as it was
        // when saved.
        done = run(*project.redo, EntryName(0, *project.redo, true)) && m_manager.Undo();
    }
    // Reached after a failed step as well, so the flags, selection and views are reset either way.
    m_videoFlag = video;
    m_soundFlag = sound;
    SetSelection(0, -1);
    UpdateViews(nullptr, 0, nullptr);
    return done;
}

bool CMirastelDoc::OpenProject(std::string_view path) {
    HXProject project;
    std::string error;
    if (!LoadProject(std::string(path), project, error)) {
        Warn(error);
        return false;
    }
    // Every file and filter is checked before anything is opened.
    auto unchanged = [&](const HXProjectFile& saved, const std::string& what) {
        HXProjectFile now;
        if (!StatProjectFile(saved.path, now)) {
            Warn(what + " " + MessagePath(saved.path) + " is missing.");
            return false;
        }
        // The question appears only when the size or the modification time differs; any answer but
        // Yes stops the opening.
        return (now.size == saved.size && now.modified == saved.modified) ||
               m_services.ui.MessageBox(what + " " + MessagePath(saved.path) +
                                            " changed since the project was saved.\n\nOpen the "
                                            "project anyway?",
                                        HXButtons::YesNo,
                                        HXMessageIcon::Exclamation) == HXAnswer::Yes;
    };
    for (std::size_t i = 0; i < project.stills.size(); ++i) {
        if (!unchanged(project.stills[i], "Still " + std::to_string(i + 1))) {
            return false;
        }
    }
    // A project built from stills has no base file to check.
    if (project.stills.empty() && !unchanged(project.base, "The base file")) {
        return false;
    }
    // These pointers refer into `project`, which must stay unchanged while the list is in use. The
    // redo step is added so that it passes the same checks.
    std::vector<std::pair<const HXProjectStep*, std::string>> steps;
    for (std::size_t i = 0; i < project.entries.size(); ++i) {
        steps.emplace_back(&project.entries[i], EntryName(i, project.entries[i], false));
    }
    if (project.redo) {
        steps.emplace_back(&*project.redo, EntryName(0, *project.redo, true));
    }
    for (const auto& [step, name] : steps) {
        if (step->kind == Kind::Filter) {
            const std::string missing = MissingFilterText(m_services.registry, step->filter, name);
            if (!missing.empty()) {
                Warn(missing);
                return false;
            }
        }
        // Of all the kinds, these three read `step.file` when replayed.
        const bool named =
            step->kind == Kind::Insert || step->kind == Kind::Replace || step->kind == Kind::Open;
        if (named && !unchanged(step->file, name + ": the file")) {
            return false;
        }
    }
    if (!RebuildProject(project, error)) {
        Warn(error);
        return false;
    }
    const bool ownFile = project.stills.empty() && !project.baseTemporary;
    if (ownFile) {
        SetPathName(project.base.path);
    } else if (project.baseTemporary) {
        // A movie pasted as new has no file of its own to be saved to.
        SetPathName(project.base.path);
        // OnFileSave looks for this title and then asks for a name, even though a path is set.
        SetTitle(HXDocumentText::kUntitled);
    }
    // Only a movie opened from its own file with no entries starts unmodified. One entry, stills
    // or a temporary base is enough to mark it modified.
    SetModifiedFlag(!project.entries.empty() || !ownFile);
    return true;
}
