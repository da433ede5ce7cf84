// convert, frame, build and palette: open or build a movie in the document, run the
// operations, and save through the document's Save As with the output file as the answer.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <strings.h>

#include "HXCliCommands.h"
#include "HXCliMessage.h"
#include "HXCliOperations.h"
#include "HXCliProject.h"
#include "HXCliSession.h"
#include "HXExportPresets.h"
#include "HXFilterExtension.h"
#include "HXSavePalette.h"

namespace {

// Where --answer savepalette=yes writes the palette: beside OUT, named after it.
std::string PaletteBeside(const std::string& out) {
    // Only the last extension is replaced: "a/out.avi" gives "a/out.pal". A name without an
    // extension gets ".pal" added.
    return std::filesystem::path(out).replace_extension(".pal").string();
}

// The options of the save: the --preset's, then the --export-option pairs; `extension` is the
// export filter's as OUT names it. False after saying why the preset does not fit.
bool PresetOptions(HXCliSession& session, const std::string& out, HXExportOptionList& options,
                   std::string& extension) {
    const std::string typed = FilterPathExtension(out);
    extension.clear();
    // Keeps at most three characters, in lower case, so "JPEG" becomes "jpe". The cast matters
    // because tolower is undefined for negative char values. The preset is matched below against
    // the extension as typed, not this short form.
    for (const char c : std::string_view(typed).substr(0, 3)) {
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    options.clear();
    const HXCliArguments& arguments = session.Arguments();
    if (!arguments.preset.empty()) {
        const std::vector<HXExportPreset> presets =
            AvailableExportPresets(session.Registry(), session.Settings());
        const HXExportPreset* preset = FindExportPreset(presets, arguments.preset);
        if (preset == nullptr) {
            PrintCliMessage("no export preset is named '" + arguments.preset +
                            "'; mirastel-cli filters lists them");
            return false;
        }
        if (!FilterExtensionMatches(preset->extension, typed)) {
            PrintCliMessage("the preset '" + preset->name + "' writes ." + preset->extension +
                            " files, not " + out);
            return false;
        }
        options = preset->options;
    }
    // Duplicates are not removed: a preset's quality=80 and a given quality=90 both stay in the
    // list, with 90 after 80.
    options.insert(options.end(), arguments.exportOptions.begin(), arguments.exportOptions.end());
    return true;
}

// Shared last step of convert, render, frame and build. `range` is the Save As dialog's number,
// and for 1 the caller must have set the selection beforehand.
int Save(HXCliSession& session, const std::string& out, int range) {
    CMirastelDoc& document = session.Document();
    if (session.Arguments().script) {
        PrintScript(document.GetManager());
    }
    std::error_code ignored;
    // The error_code form returns false instead of throwing, so a path that does not exist yet
    // goes on to the save.
    if (std::filesystem::is_directory(out, ignored)) {
        PrintCliMessage(out + " is a folder");
        return kExitFailed;
    }
    session.BeginStep();
    HXExportOptionList options;
    std::string extension;
    if (!PresetOptions(session, out, options, extension)) {
        return kExitFailed;
    }
    // SaveAs gets its answer from these dialogs, so the target must be in place before the call.
    // Resetting the refusal and the declined message ensures that what is read after a failure
    // belongs to this save.
    session.Dialogs().saveTarget = HXCliDocumentDialogs::SaveTarget{out, range, options};
    session.Dialogs().saveRefused = false;
    session.UserInterface().ForgetDeclined();
    std::string written;
    if (!document.SaveAs(&written)) {
        // The reason for a refusal has already been shown, so a second message is avoided.
        if (session.Dialogs().saveRefused) {
            return kExitFailed;
        }
        const std::string& declined = session.UserInterface().LastDeclined();
        return session.Failure("Could not save " + out + (declined.empty() ? "" : ": " + declined));
    }
    const std::string& keep = session.Arguments().savePreset;
    // Reached only once the movie is saved. The new preset holds the merged list, so it includes
    // the options of a --preset used for this save. If it cannot be kept, the command fails
    // although the output is already written.
    if (!keep.empty() &&
        !SaveUserExportPreset(session.Settings(), HXExportPreset{keep, extension, options, true})) {
        PrintCliMessage("the preset '" + keep +
                        "' could not be kept: a preset's name may hold no tab or line break "
                        "and may not be a built-in preset's");
        return kExitFailed;
    }
    return kExitOk;
}

// The export range of --range as the document's selection; 0 (all) without it.
int ExportRange(HXCliSession& session, int& range) {
    range = 0;
    const auto& wanted = session.Arguments().range;
    if (!wanted) {
        return kExitOk;
    }
    CMirastelDoc& document = session.Document();
    // Frames count from 0, so a movie of 10 frames accepts 0-9 and refuses 0-10. Testing the last
    // frame is enough, because ParseFrameRange ensures that the first is not above it.
    if (wanted->second >= document.GetFrameCount()) {
        return PrintUsageError("--range " + std::to_string(wanted->first) + "-" +
                               std::to_string(wanted->second) + ": the movie has " +
                               std::to_string(document.GetFrameCount()) + " frames");
    }
    document.SetSelection(wanted->first, wanted->second);
    range = 1;
    return kExitOk;
}

// The operations run before the range is applied, so --range counts the frames of the edited
// movie. The first step that fails decides the exit status and nothing is saved.
int EditAndSave(HXCliSession& session, const std::string& out) {
    session.Dialogs().savePalettePath = PaletteBeside(out);
    int status = RunOperations(session);
    int range = 0;
    if (status == kExitOk) {
        status = ExportRange(session, range);
    }
    return status == kExitOk ? Save(session, out, range) : status;
}

} // namespace

int RunConvert(HXCliArguments& arguments) {
    HXCliSession session(arguments);
    if (!session.OpenInput(arguments.positional[0])) {
        return session.Failure({});
    }
    const int status = EditAndSave(session, arguments.positional[1]);
    // The project is written only after the movie has been saved successfully.
    if (status != kExitOk || arguments.saveProject.empty()) {
        return status;
    }
    return SaveSessionProject(session, arguments.saveProject);
}

// Runs no operations of its own, as Rules() allows none for render; --range applies to the movie
// as the project leaves it.
int RunRender(HXCliArguments& arguments) {
    HXCliSession session(arguments);
    const int status = OpenProject(session, arguments.positional[0]);
    if (status != kExitOk) {
        return status;
    }
    const std::string& out = arguments.positional[1];
    session.Dialogs().savePalettePath = PaletteBeside(out);
    int range = 0;
    const int ranged = ExportRange(session, range);
    return ranged == kExitOk ? Save(session, out, range) : ranged;
}

int RunFrame(HXCliArguments& arguments) {
    int32_t frame = 0;
    // Checked before the session exists, so a malformed number is reported without opening the
    // movie.
    if (!ParseFrameNumber(arguments.positional[1], frame)) {
        return PrintUsageError("frame: N must be a frame number, not '" + arguments.positional[1] +
                               "'");
    }
    HXCliSession session(arguments);
    const std::string& out = arguments.positional[2];
    if (!session.OpenInput(arguments.positional[0])) {
        return session.Failure({});
    }
    session.Dialogs().savePalettePath = PaletteBeside(out);
    const int status = RunOperations(session);
    if (status != kExitOk) {
        return status;
    }
    CMirastelDoc& document = session.Document();
    if (!document.HasVideo()) {
        PrintCliMessage("The movie has no video");
        return kExitFailed;
    }
    // This can only be tested after the operations, as they may change the number of frames. If
    // they leave 5, N may be 0 to 4.
    if (frame >= document.GetFrameCount()) {
        return PrintUsageError("frame " + std::to_string(frame) + ": the movie has " +
                               std::to_string(document.GetFrameCount()) + " frames");
    }
    // One frame saved through an image type's export filter is the file itself.
    document.SetSelection(frame, frame);
    document.SetSoundFlag(false);
    return Save(session, out, 1);
}

int RunBuild(HXCliArguments& arguments) {
    // The first positional argument is the output and the rest are the stills. The parser
    // guarantees at least two, so begin() + 1 is valid and the list is not empty.
    std::vector<std::string> files(arguments.positional.begin() + 1, arguments.positional.end());
    if (arguments.sort) {
        // Names that differ only in case keep their command-line order. Digits compare as
        // characters, so "img10.bmp" comes before "img2.bmp".
        std::stable_sort(files.begin(), files.end(),
                         [](const std::string& a, const std::string& b) {
                             return ::strcasecmp(a.c_str(), b.c_str()) < 0;
                         });
    }
    HXCliSession session(arguments);
    // Checks every file before building, so a missing one is reported by name.
    for (const std::string& file : files) {
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(file, ignored)) {
            PrintCliMessage(file + " does not exist.");
            return kExitFailed;
        }
    }
    session.BeginStep();
    // Without a --fps before the first operation, the stills run at 15 frames per second.
    if (!session.Document().Build(files, arguments.buildRate.value_or(15))) {
        return session.Failure("Cannot build a movie from these files");
    }
    return EditAndSave(session, arguments.positional[0]);
}

int RunPalette(HXCliArguments& arguments) {
    HXCliSession session(arguments);
    const std::string& in = arguments.positional[0];
    if (!session.OpenInput(in)) {
        return session.Failure({});
    }
    const HXVideoSourceManager& manager = session.Document().GetManager();
    bool is8Bit = false;
    // The call must succeed and also report 8 bits; a movie that fails either test gets the same
    // message.
    if (!manager.GetVideoDepth(is8Bit) || !is8Bit) {
        PrintCliMessage(in + " has no 256-colour video");
        return kExitFailed;
    }
    // Stands in for the save dialog: SavePalette receives the output path and file type 2 with
    // --riff, or 1 without it.
    HXCliFileDialogs files;
    files.choice = HXSaveFileChoice{arguments.positional[1], arguments.riff ? 2 : 1};
    session.BeginStep();
    return SavePalette(manager, files) ? kExitOk : session.Failure("Error saving palette");
}
