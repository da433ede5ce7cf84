/*
 * Carries out the command line's operations in order through the document's commands and stops at
 * the first failure. RunOne tests what an operation needs before it calls the command: a request
 * that does not fit the movie gives the usage status, while a command that returns false goes to
 * the session's Failure, which picks message and status. Selection and current frame are session
 * state, so an operation that sets them prepares the ones after it.
 */
#include "HXCliOperations.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "HXCliMessage.h"
#include "HXDocumentStrings.h"

namespace {

using Kind = HXCliOperation::Kind;

// The frames of the movie, checked before they become a selection.
bool InMovie(CMirastelDoc& document, int32_t first, int32_t last) {
    // Both ends are inclusive: with 10 frames 0-9 passes and 5-10 does not. A movie without frames
    // accepts no range.
    return first >= 0 && last >= first && last < document.GetFrameCount();
}

// The valid range for error texts: 10 frames give "0-9", and no frames give "none" instead of
// "0--1".
std::string Frames(CMirastelDoc& document) {
    const int32_t frames = document.GetFrameCount();
    return frames > 0 ? "0-" + std::to_string(frames - 1) : "none";
}

// A case either returns its own status or sets done, which the last line turns into a status.
int RunOne(HXCliSession& session, const HXCliOperation& op) {
    CMirastelDoc& document = session.Document();
    int32_t first = 0;
    int32_t last = -1;
    bool done = false;
    switch (op.kind) {
    case Kind::Select:
        if (!InMovie(document, op.first, op.last)) {
            return PrintUsageError(op.text + ": the movie's frames are " + Frames(document));
        }
        document.SetSelection(op.first, op.last);
        return kExitOk;
    case Kind::SelectNone:
        document.OnClearSelection();
        return kExitOk;
    case Kind::At:
        // The position just after the last frame is accepted: with 10 frames 10 passes and 11 is
        // refused.
        if (op.first > document.GetFrameCount()) {
            return PrintUsageError(op.text + ": the movie's frames are " + Frames(document));
        }
        session.View().currentFrame = op.first;
        return kExitOk;
    case Kind::Delete:
    case Kind::Crop:
        // The range read here is only a test; OnDelete and OnCrop take no arguments and work on
        // the document's own selection.
        if (!document.GetSelection(first, last)) {
            return PrintUsageError(op.text + " needs a selection (--select FIRST-LAST)");
        }
        done = op.kind == Kind::Delete ? document.OnDelete() : document.OnCrop();
        break;
    case Kind::Reverse:
        done = document.OnReverse();
        break;
    case Kind::PingPong:
        done = document.OnPingPong();
        break;
    case Kind::Fps:
        if (!document.HasVideo()) {
            return PrintUsageError(op.text + ": the movie has no video");
        }
        // The values are put where the dialog's answer would be before the command runs, and
        // cleared afterwards so that they cannot answer a later step.
        session.Dialogs().frameRate = HXCliDocumentDialogs::FrameRate{op.duration, op.flag};
        done = document.OnConvertFrameRate();
        session.Dialogs().frameRate.reset();
        break;
    case Kind::Resize:
        if (!document.IsCommandEnabled(HXCommand::kResize)) {
            return PrintUsageError(op.text + ": the movie has no video to resize");
        }
        // The flag is inverted here: set gives 0, unset gives 1. The settings are cleared after
        // the command, as for the frame rate.
        session.FilterDialogs().resize = HXResizeSettings{op.width, op.height, op.flag ? 0 : 1};
        done = document.OnResize();
        session.FilterDialogs().resize.reset();
        break;
    case Kind::Filter:
        // This operation reports its own failure and returns a finished status, so it skips the
        // common ending.
        return RunFilterOperation(session, op);
    case Kind::Insert:
        done = document.InsertFile(op.file, FormatText(HXDocumentText::kInsertEntry, op.file),
                                   false, false);
        break;
    case Kind::Replace:
        done = document.ReplaceSelectionWithFile(op.file, HXDocumentText::kPasteReplace, false);
        break;
    case Kind::Undo:
        // Tested first so that the user reads the reason instead of a bare "failed". This is a
        // failure of the run, not a usage error.
        if (!document.GetManager().CanUndo()) {
            return session.Failure(op.text + ": there is nothing to undo");
        }
        done = document.OnUndo();
        break;
    case Kind::Redo:
        if (!document.GetManager().CanRedo()) {
            return session.Failure(op.text + ": there is nothing to redo");
        }
        done = document.OnRedo();
        break;
    case Kind::Revert:
        done = document.OnRevert();
        break;
    }
    return done ? kExitOk : session.Failure(op.text + " failed");
}

} // namespace

// Each operation works on the movie as the earlier ones left it. After a failure those earlier
// changes stay in the document; nothing is rolled back here.
int RunOperations(HXCliSession& session) {
    for (const HXCliOperation& op : session.Arguments().operations) {
        session.BeginStep();
        const int status = RunOne(session, op);
        if (status != kExitOk) {
            return status;
        }
    }
    return kExitOk;
}

void PrintScript(const HXVideoSourceManager& manager) {
    for (int i = 0; i < manager.GetScriptLength(); ++i) {
        HXVideoSourceManager::ActiveEntry entry;
        if (!manager.GetScriptEntry(i, entry)) {
            break;
        }
        std::string description = entry.description;
        // An entry without a stored description gets one made by the manager.
        if (description.empty()) {
            manager.ScriptDescribe(i, description);
        }
        // A last frame of -1 means up to the end and is printed as END. The columns are separated
        // by tabs, and a stream the entry lacks leaves its column empty.
        const std::string last = entry.last == -1 ? "END" : std::to_string(entry.last);
        std::printf("%d\t%s\t%s\t%s\t%s\n", entry.first, last.c_str(),
                    (entry.mask & MRP_STREAM_VIDEO) != 0 ? "Y" : "",
                    (entry.mask & MRP_STREAM_SOUND) != 0 ? "Y" : "", description.c_str());
    }
    // Sends the rows out now, so that messages written to stderr later do not overtake them.
    std::fflush(stdout);
}
